#!/usr/bin/python3
"""How fast the web page opens, beside an empty SDL2 page built the same way.

    bench/web_startup.py [--runs 7]        (after ./scripts/setup.sh web --build-only)

For each page: the bytes a browser downloads, raw and gzip-compressed as a web
server sends them (gzip -9), and the time from navigation to the first drawn
frame in headless Chromium (the median of --runs loads, each in a fresh
profile, so nothing comes from the browser's cache).
"""
import argparse
import functools
import gzip
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web'))
import run  # noqa: E402  (the test's DevTools page)


def sizes(folder):
    raw = packed = 0
    for f in sorted(os.listdir(folder)):
        data = open(os.path.join(folder, f), 'rb').read()
        raw += len(data)
        packed += len(gzip.compress(data, 9))
    return raw, packed


def first_frame_ms(chromium, folder, query, marker):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(run.Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix='pizzaiolo-bench.')
    log = open(os.devnull, 'w')
    page = run.Page(chromium, profile, 1024, 768, log)
    try:
        page.origin = 'http://127.0.0.1:%d' % server.server_address[1]
        stamps, sent = [], []
        orig = page._event

        def event(m):
            p = m.get('params', {})
            if m.get('method') == 'Runtime.consoleAPICalled':
                text = ' '.join(str(a.get('value', '')) for a in p.get('args', []))
                if text.startswith(marker):
                    stamps.append(p['timestamp'])
            # The page's own request: when the navigation started, on the same clock as the console's.
            if m.get('method') == 'Network.requestWillBeSent' and p.get('type') == 'Document' and not sent:
                sent.append(p['wallTime'] * 1000.0)
            orig(m)
        page._event = event
        page.open(page.origin + '/' + query)
        end = time.time() + 60
        while not stamps and time.time() < end:
            page._receive(0.05)
        if not stamps or not sent:
            raise RuntimeError('no first frame from ' + folder)
        return stamps[0] - sent[0]
    finally:
        page.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--build', default=os.path.join(ROOT, 'build-web'))
    ap.add_argument('--runs', type=int, default=7)
    ap.add_argument('--chromium', default=shutil.which('chromium') or '/usr/bin/chromium')
    args = ap.parse_args()
    subprocess.run(['cmake', '--build', args.build, '--target', 'pizzaiolo', 'pz_web_empty_page'], check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, NODE_PATH='/usr/share/nodejs'))
    pages = [('game', os.path.join(args.build, 'www'), '?bench-first-frame', 'first-frame-unix-ns'),
             ('empty SDL2 page', os.path.join(args.build, 'bench-empty'), '', 'first-frame')]
    results = {}
    for name, folder, query, marker in pages:
        raw, packed = sizes(folder)
        times = [first_frame_ms(args.chromium, folder, query, marker) for _ in range(args.runs)]
        results[name] = (raw, packed, statistics.median(times), min(times), max(times))
        print('%-16s download %6.2f MB (%6.2f MB gzip)  first frame %5.0f ms (median of %d, %0.f-%0.f)' % (
            name, raw / 1e6, packed / 1e6, statistics.median(times), args.runs, min(times), max(times)))
    g, e = results['game'], results['empty SDL2 page']
    print('difference       download %+6.2f MB gzip, first frame %+5.0f ms' % ((g[1] - e[1]) / 1e6, g[2] - e[2]))


if __name__ == '__main__':
    main()
