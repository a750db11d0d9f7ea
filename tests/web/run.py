#!/usr/bin/python3
"""Plays the web build in headless Chromium, driven over the DevTools protocol.

    tests/web/run.py [--www build-web/www] [--speed 40] [--keep DIR]

Serves the page from a local folder (the build's www/ with this folder's
scripts beside it), then checks in one fresh browser profile that:
  - a new player's map shows the last steps locked (the store starts empty);
  - Chromium finds the page installable, and its service worker keeps every
    file the page loads;
  - the autoplay plays the whole game to the "final" key at a high speed;
  - a damaged store in the browser's storage does not stop the game;
  - scripts that cannot run (another origin, not served, wrong) end with exit 2;
  - the sound starts on the first tap, which also takes a wake lock, and a
    touch drag of the cheese across the grater grates it while a palm rests
    on the cupboard;
  - a hidden page stops the game's audio callback, which goes on (and the
    wake lock is taken again) once the page is back;
  - the browser is asked to keep the storage once progress is saved;
  - after a reload, the unlock keys are still there and the map shows them;
  - Escape and the browser's back are the back key;
  - the canvas follows the page as it is turned and resized, and a page held
    upright waits under the turning tablet until it is turned back;
  - with the server stopped, a reload still reaches the title, and after a
    new build the next visit leaves only the new build's cache;
and, throughout, that no request leaves the page's origin and the page shows
no browser error. Exit 0 when all hold, 1 otherwise.
"""
import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

import websocket  # python3-websocket

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CANVAS_W, CANVAS_H, CANVAS_PER_WORLD = 1024.0, 768.0, 76.8


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()


class Page:
    """One tab of a headless Chromium, its console and its requests."""

    def __init__(self, chromium, profile, width, height, log):
        flags = [chromium, '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--user-data-dir=' + profile, '--remote-debugging-port=0', '--window-size=%d,%d' % (width, height)]
        if os.geteuid() == 0:
            flags.append('--no-sandbox')
        # A container's /dev/shm is often a few MB: the renderer would crash on it.
        if os.statvfs('/dev/shm').f_blocks * os.statvfs('/dev/shm').f_frsize < (512 << 20):
            flags.append('--disable-dev-shm-usage')
        active = os.path.join(profile, 'DevToolsActivePort')
        if os.path.exists(active):  # a kept profile's, from a browser that has gone
            os.unlink(active)
        self.proc = subprocess.Popen(flags + ['about:blank'], stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        deadline = time.time() + 30
        while not (os.path.exists(active) and len(open(active).read().split('\n')) >= 2):
            if time.time() > deadline or self.proc.poll() is not None:
                raise RuntimeError('chromium did not start its DevTools port')
            time.sleep(0.1)
        port, path = open(active).read().split('\n')[:2]
        self.ws = websocket.create_connection('ws://127.0.0.1:%s%s' % (port, path), timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.session = None
        self.console = []     # (type, text)
        self.problems = []    # browser errors and foreign requests
        self.origin = None
        target = self.call('Target.createTarget', {'url': 'about:blank'}, browser=True)['targetId']
        self.session = self.call('Target.attachToTarget', {'targetId': target, 'flatten': True},
                                 browser=True)['sessionId']
        for domain in ('Runtime', 'Log', 'Network', 'Page'):
            self.call(domain + '.enable')
        self.call('Emulation.setDeviceMetricsOverride',
                  {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
        self.call('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})

    def close(self):
        try:
            self.ws.close()
        finally:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()

    def _event(self, m):
        method, p = m.get('method'), m.get('params', {})
        if method == 'Runtime.consoleAPICalled':
            text = ' '.join(str(a.get('value', a.get('description', ''))) for a in p.get('args', []))
            self.console.append((p.get('type'), text))
            if p.get('type') == 'error':
                self.problems.append('console error: ' + text)
        elif method == 'Runtime.exceptionThrown':
            d = p.get('exceptionDetails', {})
            self.problems.append('exception: %s %s' % (d.get('text'), d.get('exception', {}).get('description', '')))
        elif method == 'Log.entryAdded' and p.get('entry', {}).get('level') == 'error':
            # Headless Chromium dispatches touches as uncancelable once the page is full
            # screen ("scrolling is in progress"); the page's touch-action keeps them from
            # scrolling all the same, so that notice alone is not the page's fault.
            if p['entry'].get('source') == 'intervention' and 'Ignored attempt to cancel a touch' in p['entry'].get(
                    'text', ''):
                return
            self.problems.append('browser error: %s %s' % (p['entry'].get('text'), p['entry'].get('url', '')))
        elif method == 'Network.requestWillBeSent':
            url = p.get('request', {}).get('url', '')
            scheme = urllib.parse.urlsplit(url).scheme
            if scheme in ('http', 'https', 'ws', 'wss') and self.origin and not url.startswith(self.origin + '/'):
                self.problems.append('request off the page origin: ' + url)

    def _receive(self, timeout):
        self.ws.settimeout(timeout)
        try:
            m = json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            return None
        if 'method' in m:
            self._event(m)
        return m

    def call(self, method, params=None, browser=False):
        self.next_id += 1
        msg = {'id': self.next_id, 'method': method, 'params': params or {}}
        if self.session and not browser:
            msg['sessionId'] = self.session
        self.ws.send(json.dumps(msg))
        while True:
            m = self._receive(60)
            if m is None:
                raise RuntimeError(method + ': no answer')
            if m.get('id') == self.next_id:
                if 'error' in m:
                    raise RuntimeError('%s: %s' % (method, m['error']))
                return m.get('result', {})

    def pump(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            self._receive(max(0.01, end - time.time()))

    def evaluate(self, expression):
        r = self.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True, 'awaitPromise': True})
        return r.get('result', {}).get('value')

    def open(self, url):
        self.console = []
        self.call('Page.navigate', {'url': url})

    def exit_code(self, timeout):
        """The game's exit line on the console, within `timeout` seconds."""
        end = time.time() + timeout
        seen = 0
        while time.time() < end:
            for kind, text in self.console[seen:]:
                if text.startswith('pizzaiolo-exit '):
                    return int(text.split()[1])
            seen = len(self.console)
            self._receive(0.2)
        raise RuntimeError('no pizzaiolo-exit line within %d s; the console ended:\n  %s' % (
            timeout, '\n  '.join(t for _, t in self.console[-15:])))

    def trace(self):
        out = []
        for kind, text in self.console:
            if text.startswith('pizzaiolo-trace '):
                out.append(json.loads(text[len('pizzaiolo-trace '):]))
        return out

    def touch(self, kind, x, y, others=(), finger=1):
        """One finger at x, y, with `others` ((id, x, y), ...) resting where they are."""
        points = [] if kind == 'touchEnd' else [{'x': x, 'y': y, 'id': finger, 'radiusX': 6, 'radiusY': 6, 'force': 1}]
        points += [{'x': ox, 'y': oy, 'id': oid, 'radiusX': 12, 'radiusY': 12, 'force': 1} for oid, ox, oy in others]
        self.call('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})

    def until(self, expression, timeout, want=True):
        """Evaluates `expression` until it gives `want` (or `timeout` seconds pass); its last value."""
        end = time.time() + timeout
        value = self.evaluate(expression)
        while value != want and time.time() < end:
            self.pump(0.1)
            value = self.evaluate(expression)
        return value

    def window_state(self, state):
        window = self.call('Browser.getWindowForTarget')['windowId']
        self.call('Browser.setWindowBounds', {'windowId': window, 'bounds': {'windowState': state}}, browser=True)


def find_node(tree, name):
    stack = list(tree if isinstance(tree, list) else tree.get('roots', [tree]))
    while stack:
        n = stack.pop()
        if n.get('name') == name and n.get('activeInHierarchy', True):
            return n
        stack.extend(n.get('children', []))
    return None


def world_to_page(world, width, height):
    s = min(width / CANVAS_W, height / CANVAS_H)
    return (width / 2 + world['x'] * CANVAS_PER_WORLD * s, height / 2 - world['y'] * CANVAS_PER_WORLD * s)


def serve(site, port=0):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def kept_files(page):
    """The service worker's caches of the page, each with how many files it keeps (once it is active)."""
    if page.until("navigator.serviceWorker.ready.then(function (r) { return r.active.state; })", 30,
                  'activated') != 'activated':
        return {}
    return page.evaluate("caches.keys().then(function (names) { return Promise.all(names.map(function (n) {"
                         " return caches.open(n).then(function (c) { return c.keys(); })"
                         ".then(function (k) { return [n, k.length]; }); })); })"
                         ".then(function (pairs) { var o = {}; pairs.forEach(function (p) { o[p[0]] = p[1]; });"
                         " return o; })")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--www', default=os.path.join(ROOT, 'build-web', 'www'))
    ap.add_argument('--speed', type=float, default=40)
    ap.add_argument('--chromium', default=shutil.which('chromium') or '/usr/bin/chromium')
    ap.add_argument('--keep', help='keep the browser profile and log in this folder')
    args = ap.parse_args()
    if not os.path.exists(os.path.join(args.www, 'pizzaiolo.wasm')):
        print('web test: %s has no build (run ./scripts/setup.sh web --build-only)' % args.www, file=sys.stderr)
        return 1

    work = args.keep or tempfile.mkdtemp(prefix='pizzaiolo-web-test.')
    os.makedirs(work, exist_ok=True)
    site = os.path.join(work, 'site')
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(os.path.join(site, 'tests'))
    for f in os.listdir(args.www):
        os.symlink(os.path.join(os.path.abspath(args.www), f), os.path.join(site, f))
    for f in os.listdir(HERE):
        if f.endswith('.txt'):
            shutil.copy(os.path.join(HERE, f), os.path.join(site, 'tests', f))
    server = serve(site)
    port = server.server_address[1]
    origin = 'http://127.0.0.1:%d' % port
    worker_files = open(os.path.join(args.www, 'sw.js')).read().split('var FILES = [')[1].split(']')[0].count("'") // 2

    width, height = 1024, 768
    failures = []
    log = open(os.path.join(work, 'chromium.log'), 'w')
    page = Page(args.chromium, os.path.join(work, 'profile'), width, height, log)
    page.origin = origin

    def check(name, ok, detail=''):
        print('%s %s%s' % ('ok  ' if ok else 'FAIL', name, (': ' + detail) if detail and not ok else ''))
        if not ok:
            failures.append(name)

    try:
        # A fresh store: the last step is still locked, so the later check means something.
        page.open(origin + '/?script=tests/unlocked.txt&speed=4')
        code = page.exit_code(120)
        check('a new player has the last step locked', code == 1, 'exit %d' % code)

        # What a browser asks of an app to offer its install: no error of it.
        errors = page.call('Page.getInstallabilityErrors').get('installabilityErrors', [])
        check('Chromium finds the page installable', not errors, ' '.join(e.get('errorId', '') for e in errors))
        kept = kept_files(page)
        check('the service worker keeps every file of the page', list(kept.values()) == [worker_files],
              '%s, %d files to keep' % (kept, worker_files))

        # Half a file (or anything else) under the store's keys: the game starts, plays and says so.
        page.evaluate("localStorage.setItem('pizzaiolo:prefs.json', '{\"final\": 1, \"pizzaB');"
                      "localStorage.setItem('pizzaiolo:settings.json', '\\u0000[')")
        page.open(origin + '/?script=tests/unlocked.txt&speed=4')
        code = page.exit_code(120)
        told = [t for _, t in page.console if 'was not usable' in t]
        check('a damaged store does not stop the game', code == 1 and len(told) == 2 and not page.problems,
              'exit %d, %d files put aside, %s' % (code, len(told), page.problems))

        # Scripts that cannot run end as they do on the desktop: exit 2, and the page says why.
        for label, query in (('from another origin', '?script=http://example.invalid/x.txt'),
                             ('not served', '?script=tests/no-such-script.txt'),
                             ('wrong after a while of play', '?script=tests/wrong_late.txt'),
                             ('at a blob: address', '?script=blob:' + origin + '/x'),
                             ('with a bad % escape', '?script=tests/%E0%A4%A.txt'),
                             ('including a bad % escape', '?script=tests/bad_escape.txt'),
                             ('with a speed out of bounds', '?autoplay&speed=0')):
            page.open(origin + '/' + query)
            code = page.exit_code(60)
            check('a script %s ends with exit 2' % label, code == 2, 'exit %d' % code)
        page.problems = [p for p in page.problems if 'no-such-script' not in p]  # the 404 asked for

        t0 = time.time()
        page.open(origin + '/?autoplay&speed=%g' % args.speed)
        code = page.exit_code(900)
        took = time.time() - t0
        final = [e for e in page.trace() if e.get('event') == 'pref' and e.get('key') == 'final']
        check('the autoplay plays to the final key (%.0f s)' % took, code == 0 and final,
              'exit %d, final key %s' % (code, 'set' if final else 'never set'))
        scenes = [e['scene'] for e in page.trace() if e.get('event') == 'scene']
        check('the trace shows every screen', {'MAINMENU', 'SELECTION', 'LEVEL0', 'LEVEL5'} <= set(scenes),
              ' '.join(scenes))
        stored = page.evaluate("localStorage.getItem('pizzaiolo:prefs.json')") or ''
        check('the unlock keys are in the browser storage', '"final"' in stored, stored[:200])
        persistence = page.evaluate('Module.pzPersistence()')
        check('the browser was asked to keep the storage', persistence in ('kept', 'refused', 'asked'), persistence)

        # A finger drags the cheese back and forth across the grater.
        page.open(origin + '/?script=tests/grate_by_touch.txt')
        dump = None
        end = time.time() + 60
        while dump is None and time.time() < end:
            page.pump(0.2)
            dump = page.evaluate("(function(){try{return Module.FS.readFile('/grate.json',{encoding:'utf8'})}"
                                 "catch(e){return null}})()")
        cheese = grater = None
        if dump:
            tree = json.loads(dump)
            cheese, grater = find_node(tree, 'cheeseSlice'), find_node(tree, 'grater')
        check('the cheese and the grater are on the screen', cheese is not None and grater is not None)
        if cheese and grater:
            cx, cy = world_to_page(cheese['world'], width, height)
            gx, gy = world_to_page(grater['world'], width, height)
            before = page.evaluate('Module.pzSoundStates()') or []
            # Browsers let a page's sound start when a tap ends (a drag does not count): a tap
            # on the bare cupboard first.
            page.touch('touchStart', width - 100, height - 60)
            page.pump(0.05)
            page.touch('touchEnd', width - 100, height - 60)
            page.pump(0.3)
            after = page.evaluate('Module.pzSoundStates()') or []
            check('the sound starts on the first tap', before and 'running' not in before and 'running' in after,
                  'before %s, after %s' % (before, after))
            check('the tap keeps the screen awake', page.until('Module.pzAwake()', 5) is True)
            # A palm rests on the cupboard first; the finger on the cheese still carries it.
            palm = [(2, width - 160, height - 40)]
            page.touch('touchStart', palm[0][1], palm[0][2], finger=palm[0][0])
            page.pump(0.05)
            page.touch('touchStart', cx, cy, palm)
            x, y = cx, cy
            for rub in range(12):
                for (tx, ty) in ((gx, gy), (cx, cy)):
                    for i in range(1, 13):  # a jerky child's finger: uneven steps
                        f = i / 12.0
                        page.touch('touchMove', x + (tx - x) * f + (3 if i % 3 else -2), y + (ty - y) * f, palm)
                        page.pump(0.016)
                    x, y = tx, ty
            page.touch('touchEnd', x, y)
            code = page.exit_code(120)
            grated = [e for e in page.trace() if e.get('event') == 'progress' and e.get('count', 0) > 0]
            check('a touch drag grates the cheese beside a resting palm', code == 0 and grated,
                  'exit %d, progress %s' % (code, grated[-1:] or 'none'))

            # The script has ended and the step plays on: Escape is the back key, to the map.
            seen = len(page.trace())
            for kind in ('keyDown', 'keyUp'):
                page.call('Input.dispatchKeyEvent', {'type': kind, 'key': 'Escape', 'code': 'Escape',
                                                     'windowsVirtualKeyCode': 27})
            page.pump(1.5)
            scenes = [e['scene'] for e in page.trace()[seen:] if e.get('event') == 'scene']
            check('Escape is the back key', scenes == ['SELECTION'], ' '.join(scenes) or 'no screen change')

            # The window minimised (out of full screen first, as a browser asks): the page is hidden.
            calls = 'Module.pzSoundCallbacks()'
            start = page.evaluate(calls)
            page.pump(0.5)
            playing = page.evaluate(calls)
            page.window_state('normal')
            page.pump(0.3)
            page.window_state('minimized')
            hidden = page.until('document.visibilityState', 5, 'hidden')
            page.pump(0.5)  # the audio context suspends in its own time
            silent_from = page.evaluate(calls)
            page.pump(1.0)
            silent_to = page.evaluate(calls)
            page.window_state('normal')
            page.until('document.visibilityState', 5, 'visible')
            page.pump(0.5)
            again = page.evaluate(calls)
            check('a hidden page stops the game\'s audio callback',
                  start < playing and hidden == 'hidden' and silent_from == silent_to and again > silent_to,
                  'callbacks %s, %s playing; %s to %s hidden (%s); %s back' % (
                      start, playing, silent_from, silent_to, hidden, again))
            check('back in sight, the screen is kept awake again', page.until('Module.pzAwake()', 5) is True)

        # A reload keeps what was unlocked: the game reads it back from the storage.
        page.open(origin + '/?script=tests/unlocked.txt&speed=4')
        code = page.exit_code(120)
        check('after a reload the unlock keys are kept', code == 0, 'exit %d' % code)

        # The browser's back (button or gesture) is the back key too: from the map to the title.
        seen = len(page.trace())
        page.evaluate('history.back()')
        page.pump(1.5)
        scenes = [e['scene'] for e in page.trace()[seen:] if e.get('event') == 'scene']
        check("the browser's back is the back key", scenes == ['MAINMENU'], ' '.join(scenes) or 'no screen change')

        # A tablet turned upright, then a wide window: the canvas follows the page each time.
        for w, h in ((600, 900), (1366, 600), (width, height)):
            page.call('Emulation.setDeviceMetricsOverride',
                      {'width': w, 'height': h, 'deviceScaleFactor': 1, 'mobile': w < h})
            page.pump(1.0)
            size = page.evaluate("[Module.canvas.width, Module.canvas.height].join('x')")
            check('the canvas follows the page to %dx%d' % (w, h), size == '%dx%d' % (w, h), size)

        # Played by hand (no script), a page held upright waits under the turning
        # tablet, and plays on once it is turned back.
        page.open(origin + '/?launch=SELECTION')
        page.until("Module.canvas && Module.canvas.width > 0", 30)
        page.pump(2.0)
        page.call('Emulation.setDeviceMetricsOverride', {'width': 600, 'height': 900, 'deviceScaleFactor': 1, 'mobile': True})
        page.pump(1.5)
        held = [t for _, t in page.console if 'held upright at frame' in t]
        page.call('Emulation.setDeviceMetricsOverride',
                  {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
        page.pump(1.5)
        back = [t for _, t in page.console if 'turned back at frame' in t]
        check('held upright the game waits, and plays on when turned back', held and back,
              'the console ended:\n  ' + '\n  '.join(t for _, t in page.console[-10:]))
        page.pump(0.5)
        check('no browser error and no request off the origin', not page.problems, '\n  '.join(page.problems))
        page.problems = []

        # No network at all: the service worker's copy still reaches the title.
        server.shutdown()
        server.server_close()
        page.open(origin + '/?launch=MAINMENU')
        end = time.time() + 60
        while time.time() < end and not any(e.get('scene') == 'MAINMENU' for e in page.trace()):
            page.pump(0.2)
        check('a reload with the server stopped reaches the title',
              any(e.get('scene') == 'MAINMENU' for e in page.trace()),
              'the console ended:\n  ' + '\n  '.join(t for _, t in page.console[-10:]))

        # A new build (another worker, another cache name): the next visit takes it, and the old cache goes.
        server = serve(site, port)
        old = list(kept_files(page))
        worker = os.path.join(site, 'sw.js')
        text = open(worker).read().replace("var CACHE = 'pizzaiolo-", "var CACHE = 'pizzaiolo-next-", 1)
        os.unlink(worker)
        open(worker, 'w').write(text)
        page.open(origin + '/?launch=MAINMENU')
        newer = page.until("caches.keys().then(function (k) { return k.join(' '); })", 30,
                           ' '.join('pizzaiolo-next-' + n[len('pizzaiolo-'):] for n in old))
        kept = kept_files(page)
        check('after a new build the next visit keeps only the new cache',
              len(old) == 1 and list(kept.values()) == [worker_files] and list(kept)[0].startswith('pizzaiolo-next-'),
              'before %s, after %s (%s)' % (old, kept, newer))
        problems = [p for p in page.problems if 'ERR_CONNECTION_REFUSED' not in p]
        check('offline, no browser error but the refused connections', not problems, '\n  '.join(problems))
    except Exception as e:  # a broken page or browser: reported, not hidden
        check('the browser ran the page', False, str(e))
    finally:
        page.close()
        server.shutdown()
        log.close()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print('web test: %s' % ('passed' if not failures else '%d failed' % len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
