#!/usr/bin/python3
"""How fast the web page opens, beside an empty SDL2 page built the same way.

    bench/web_startup.py [--runs 7]        (after ./scripts/setup.sh web --build-only)

For each page: the bytes a browser downloads, raw and gzip-compressed as a web
server sends them (gzip -9), and the time from navigation to the first drawn
frame in headless Chromium (the median of --runs loads, each in a fresh
profile, so nothing comes from the browser's cache). For the game, also its
second visit in the same profile, played from the service worker's copy (the
server sends every file with no-store, so the browser's HTTP cache holds none).
"""
import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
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


def first_frame_ms(chromium, folder, query, marker, visits=1):
    """The first frame of each of `visits` visits in one fresh profile, ms after its navigation."""
    server = run.serve(folder)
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
        times = []
        for visit in range(visits):
            if visit:
                # The first visit's worker has kept the page's files before the next visit starts.
                page.open(page.origin + '/manifest.webmanifest')
                if not run.kept_files(page):
                    raise RuntimeError('no service worker copy in ' + folder)
            del stamps[:], sent[:]
            page.open(page.origin + '/' + query)
            end = time.time() + 60
            while not stamps and time.time() < end:
                page._receive(0.05)
            if not stamps or not sent:
                raise RuntimeError('no first frame from ' + folder)
            times.append(stamps[0] - sent[0])
        return times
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
        visits = 2 if name == 'game' else 1
        runs = [first_frame_ms(args.chromium, folder, query, marker, visits) for _ in range(args.runs)]
        first = [r[0] for r in runs]
        results[name] = (raw, packed, statistics.median(first))
        print('%-16s download %6.2f MB (%6.2f MB gzip)  first frame %5.0f ms (median of %d, %0.f-%0.f)' % (
            name, raw / 1e6, packed / 1e6, statistics.median(first), args.runs, min(first), max(first)))
        if visits > 1:
            second = [r[1] for r in runs]
            print('%-16s second visit, from the service worker\'s copy: first frame %5.0f ms (%0.f-%0.f)' % (
                '', statistics.median(second), min(second), max(second)))
    g, e = results['game'], results['empty SDL2 page']
    print('difference       download %+6.2f MB gzip, first frame %+5.0f ms' % ((g[1] - e[1]) / 1e6, g[2] - e[2]))


if __name__ == '__main__':
    main()
