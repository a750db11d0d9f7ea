#!/usr/bin/python3
"""The page's main thread under a slow CPU, beside an empty SDL2 page.

    bench/web_main_thread.py [--runs 3] [--seconds 8] [--slowed 4] [--profile SCREEN]
                                        (after ./scripts/setup.sh web --build-only)

Chromium slows the page's CPU four times (as a low-end tablet), and the
DevTools protocol's own counters give how much of the time its main thread
was busy (Performance.getMetrics' TaskDuration) and how many frames the page
drew, on each screen of the game left untouched and on the empty SDL2 page
that only clears and presents. Beside it, the CPU time the renderer's main
thread took per drawn frame (from /proc), which a loaded machine moves less
than the busy share: a slowed page that cannot keep its frames is busy all
the time, whatever each frame costs. --profile SCREEN prints where the game's time
goes on that screen, by the browser's sampling profiler (its heaviest
functions by self time).
"""
import argparse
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

SCREENS = ['MAINMENU', 'SELECTION', 'LEVEL0', 'LEVEL1', 'LEVEL2', 'LEVEL3', 'LEVEL4', 'LEVEL5']
FRAMES = ('window.__frames = 0; (function count() { window.__frames++; requestAnimationFrame(count); })(); 1')


def main_thread_cpu(browser):
    """Seconds of CPU the main threads of this browser's renderers have used."""
    parent = {}
    for pid in os.listdir('/proc'):
        if pid.isdigit():
            try:
                parent[int(pid)] = int(open('/proc/%s/stat' % pid).read().rsplit(')', 1)[1].split()[1])
            except OSError:
                pass
    mine, grew = {browser}, True
    while grew:
        more = {p for p, pp in parent.items() if pp in mine} - mine
        grew = bool(more)
        mine |= more
    ticks = 0
    for pid in mine:
        try:
            if '--type=renderer' not in open('/proc/%d/cmdline' % pid).read():  # its title, one string
                continue
            # A renderer's main thread is its first (the others have names of their own).
            fields = open('/proc/%d/task/%d/stat' % (pid, pid)).read().rsplit(')', 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return ticks / os.sysconf('SC_CLK_TCK')


def metrics(page):
    return {m['name']: m['value'] for m in page.call('Performance.getMetrics')['metrics']}


def busy(chromium, folder, query, seconds, profile_top=0, slowed=4):
    """(busy share of the main thread, frames per second, its CPU ms a frame) over `seconds`, the CPU slowed."""
    server = run.serve(folder)
    profile = tempfile.mkdtemp(prefix='pizzaiolo-bench.')
    page = run.Page(chromium, profile, 1024, 768, open(os.devnull, 'w'))
    try:
        page.origin = 'http://127.0.0.1:%d' % server.server_address[1]
        page.call('Performance.enable', {'timeDomain': 'timeTicks'})
        page.open(page.origin + '/' + query)
        page.pump(6)  # loaded, the screen shown and its slide-ins over
        page.call('Emulation.setCPUThrottlingRate', {'rate': slowed})
        page.evaluate(FRAMES)
        page.pump(1)
        if profile_top:
            page.call('Profiler.enable')
            page.call('Profiler.setSamplingInterval', {'interval': 200})
            page.call('Profiler.start')
        f0, m0, c0 = page.evaluate('window.__frames'), metrics(page), main_thread_cpu(page.proc.pid)
        page.pump(seconds)
        f1, m1, c1 = page.evaluate('window.__frames'), metrics(page), main_thread_cpu(page.proc.pid)
        if profile_top:
            report(page.call('Profiler.stop')['profile'], profile_top)
        span = m1['Timestamp'] - m0['Timestamp']
        return ((m1['TaskDuration'] - m0['TaskDuration']) / span, (f1 - f0) / span,
                1000.0 * (c1 - c0) / max(1, f1 - f0))
    finally:
        page.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


def report(profile, top):
    nodes = {n['id']: n for n in profile['nodes']}
    counts = {}
    for s in profile['samples']:
        counts[s] = counts.get(s, 0) + 1
    self_by_name = {}
    total = 0
    for nid, c in counts.items():
        f = nodes[nid]['callFrame']
        name = '%s (%s:%d)' % (f['functionName'] or '(anonymous)', os.path.basename(f['url']) or '-',
                               f['lineNumber'])
        self_by_name[name] = self_by_name.get(name, 0) + c
        total += c
    for name, c in sorted(self_by_name.items(), key=lambda kv: -kv[1])[:top]:
        print('    %5.1f %%  %s' % (100.0 * c / total, name))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--build', default=os.path.join(ROOT, 'build-web'))
    ap.add_argument('--runs', type=int, default=3)
    ap.add_argument('--seconds', type=float, default=8)
    ap.add_argument('--screens', default=','.join(SCREENS))
    ap.add_argument('--slowed', type=float, default=4, help='how many times slower the CPU runs (1: as it is)')
    ap.add_argument('--profile', help='a screen to profile (its heaviest functions by self time)')
    ap.add_argument('--chromium', default=shutil.which('chromium') or '/usr/bin/chromium')
    args = ap.parse_args()
    subprocess.run(['cmake', '--build', args.build, '--target', 'pizzaiolo', 'pz_web_empty_page'], check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, NODE_PATH='/usr/share/nodejs'))
    www, empty = os.path.join(args.build, 'www'), os.path.join(args.build, 'bench-empty')
    if args.profile:
        print('%s, the heaviest functions by self time (CPU slowed %gx):' % (args.profile, args.slowed))
        busy(args.chromium, www, '?launch=' + args.profile, args.seconds, profile_top=25, slowed=args.slowed)
        return

    def measure(folder, query):
        runs = [busy(args.chromium, folder, query, args.seconds, slowed=args.slowed) for _ in range(args.runs)]
        return [statistics.median(r[i] for r in runs) for i in range(3)]

    floor, floor_fps, floor_cpu = measure(empty, '')
    print('CPU slowed %gx, medians of %d runs of %g s' % (args.slowed, args.runs, args.seconds))
    print('%-16s main thread busy %5.1f %%  %5.1f frames/s  %5.2f ms CPU a frame' % (
        'empty SDL2 page', 100 * floor, floor_fps, floor_cpu))
    for screen in args.screens.split(','):
        b, fps, cpu = measure(www, '?launch=' + screen)
        print('%-16s main thread busy %5.1f %%  %5.1f frames/s  %5.2f ms CPU a frame  %4.2fx, %4.2fx the empty page' % (
            screen, 100 * b, fps, cpu, b / floor if floor else 0, cpu / floor_cpu if floor_cpu else 0))


if __name__ == '__main__':
    main()
