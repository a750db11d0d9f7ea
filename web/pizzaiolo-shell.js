// The page around the game: the query becomes its command line, the
// browser's storage backs its data folder, the trace goes to the console,
// sound starts on the first touch and the browser's back is the back key.
// As an app: the first touch takes the full screen (turned to landscape where
// it can) and keeps the screen awake, a hidden page falls silent, and a
// service worker keeps the page for play without the network.
'use strict';
(function () {
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var bar = document.querySelector('#bar > div');
  var params = new URLSearchParams(location.search);
  var args = ['--windowed', '--data-dir', '/data', '--trace', '/dev/pztrace'];
  if (params.has('autoplay')) args.push('--autoplay');
  if (params.get('launch')) args.push('--launch', params.get('launch'));
  if (params.get('speed')) args.push('--speed', params.get('speed'));
  if (params.get('fps')) args.push('--fps', params.get('fps'));
  if (params.has('bench-first-frame')) args.push('--bench-first-frame');
  var scripted = params.has('autoplay') || params.has('script');

  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // The canvas keeps its pixels from frame to frame, so the game redraws only
  // what changed (as on a desktop whose output keeps them) instead of the
  // whole picture on every frame of an animation.
  var getContext = canvas.getContext;
  canvas.getContext = function (type, attributes) {
    if (/webgl/.test(type)) attributes = Object.assign({}, attributes, { preserveDrawingBuffer: true });
    return getContext.call(canvas, type, attributes);
  };

  function show(text) {
    status.textContent = text;
    status.style.display = text ? '' : 'none';
    bar.parentNode.style.display = 'none';
  }
  // A run that cannot start still ends as a script would, for whoever drives the page.
  function fail(message, code) {
    console.warn('pizzaiolo: ' + message);
    if (scripted) console.log('pizzaiolo-exit ' + code);
    show('Sorry, the game cannot start here.');
  }

  // The store: the data folder's files, each kept whole under a key of its
  // own. The game writes a file by replacing it; a frame copies what changed,
  // before the browser can do anything else, so a reload never finds half.
  // Each with its last good copy, which the game restores a damaged file from.
  var storeFiles = ['prefs.json', 'settings.json', 'prefs.json.last-good', 'settings.json.last-good'];
  var storage = null;
  try { storage = window.localStorage; storage.getItem('pizzaiolo:probe'); } catch (e) { storage = null; }
  var stored = {};
  function keyOf(name) { return 'pizzaiolo:' + name; }
  function fillDataFolder() {
    Module.FS.mkdir('/data');
    storeFiles.forEach(function (name) {
      var text = null;
      try { text = storage ? storage.getItem(keyOf(name)) : null; } catch (e) { text = null; }
      stored[name] = text;
      if (text !== null) Module.FS.writeFile('/data/' + name, text);
    });
  }
  // Once there is progress to lose, the browser is asked not to clear it
  // when space runs short (it may say no; the game plays on either way).
  var persistence = 'not asked';
  function keepStorage() {
    if (persistence !== 'not asked') return;
    persistence = 'asked';
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persist().then(function (kept) { persistence = kept ? 'kept' : 'refused'; },
      function () { persistence = 'refused'; });
  }
  var storeWarned = false;
  // After every frame: a file is read only when its node changed (the game
  // replaces a file by renaming a new one onto it, and a write stamps it).
  // Reading both files by path every frame cost the page's main thread a few
  // per cent, and more for a file not yet made (an error thrown each time).
  var seenNodes = {}, dataNode = null;
  function changedNode(name) {
    var root = Module.FS.root;
    if (!dataNode || !root || !root.contents || root.contents.data !== dataNode) {
      try { dataNode = Module.FS.lookupPath('/data').node; } catch (e) { return true; }
    }
    var dir = dataNode;
    if (!dir.contents || typeof dir.contents !== 'object') return true;  // not a plain in-memory folder
    var node = dir.contents[name];
    if (!node) return false;
    var seen = seenNodes[name];
    if (seen && seen.node === node && seen.stamp === node.timestamp) return false;
    seenNodes[name] = { node: node, stamp: node.timestamp };
    return true;
  }
  function syncStore() {
    storeFiles.forEach(function (name) {
      if (!changedNode(name)) return;
      var text;
      try { text = Module.FS.readFile('/data/' + name, { encoding: 'utf8' }); } catch (e) { return; }
      if (text === stored[name]) return;
      try {
        if (storage) storage.setItem(keyOf(name), text);
        stored[name] = text;
        if (storage) keepStorage();
      } catch (e) {
        if (!storeWarned) console.warn('pizzaiolo: the browser keeps no progress here (' + e.name + ')');
        storeWarned = true;
      }
    });
  }

  // Each trace line the game writes, as one console line.
  function traceDevice() {
    var bytes = [];
    var decoder = new TextDecoder();
    Module.FS.createDevice('/dev', 'pztrace', null, function (c) {
      if (c === null || c === undefined) return;
      if (c === 10) {
        console.log('pizzaiolo-trace ' + decoder.decode(new Uint8Array(bytes)));
        bytes = [];
      } else {
        bytes.push(c & 255);
      }
    });
  }

  // Browsers keep sound off until the page is touched: every audio context
  // the game opens is resumed on the first touch, click or key.
  var contexts = [];
  ['AudioContext', 'webkitAudioContext'].forEach(function (name) {
    var Base = window[name];
    if (!Base) return;
    var Tracked = function (options) {
      var ctx = new Base(options);
      contexts.push(ctx);
      return ctx;
    };
    Tracked.prototype = Base.prototype;
    window[name] = Tracked;
  });
  function resumeSound() {
    contexts.forEach(function (ctx) { if (ctx.state !== 'running') ctx.resume().catch(function () {}); });
  }
  ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeSound, { capture: true, passive: true });
  });

  // The first touch (the first event a browser lets ask for it) takes the
  // full screen, unless the page was started as a full-screen app, and
  // turns it to landscape where the browser can lock it.
  var fullScreenAsked = false;
  function takeFullScreen(e) {
    if (fullScreenAsked || (e.type === 'keydown' && e.key === 'Escape')) return;
    fullScreenAsked = true;
    var root = document.documentElement;
    var already = document.fullscreenElement || window.matchMedia('(display-mode: fullscreen)').matches;
    var ask = already ? Promise.resolve() :
      root.requestFullscreen ? root.requestFullscreen({ navigationUI: 'hide' }) :
      root.webkitRequestFullscreen ? Promise.resolve(root.webkitRequestFullscreen()) : Promise.reject();
    ask.then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function () { /* not here: the game letterboxes into any shape */ });
  }
  // The screen stays awake while the page is seen; the browser lets go of
  // the lock when the page is hidden, so it is taken again on coming back.
  var wakeLock = null, wantAwake = false, asking = false;
  function keepAwake() {
    wantAwake = true;
    if (!navigator.wakeLock || asking || document.visibilityState !== 'visible' || (wakeLock && !wakeLock.released))
      return;
    asking = true;
    navigator.wakeLock.request('screen').then(function (lock) { wakeLock = lock; }, function () {})
      .then(function () { asking = false; });
  }
  function firstTouch(e) {
    takeFullScreen(e);
    keepAwake();
  }
  ['mousedown', 'pointerup', 'touchend', 'keydown'].forEach(function (type) {
    window.addEventListener(type, firstTouch, { capture: true, passive: true });
  });
  // Out of sight (another tab, a minimised window, a locked screen) the game's
  // frames stop with the browser's; its sound stops here, and both go on
  // when the page is back.
  var silenced = [];
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      silenced = contexts.filter(function (ctx) { return ctx.state === 'running'; });
      silenced.forEach(function (ctx) { ctx.suspend().catch(function () {}); });
    } else {
      silenced.forEach(function (ctx) { ctx.resume().catch(function () {}); });
      silenced = [];
      if (wantAwake) keepAwake();
    }
  });

  // The browser's back (a button or a swipe) is the game's back key: the page
  // keeps one entry of its own ahead to be popped.
  history.replaceState({ pizzaiolo: 'base' }, '');
  history.pushState({ pizzaiolo: 'game' }, '');
  window.addEventListener('popstate', function () {
    history.pushState({ pizzaiolo: 'game' }, '');
    if (Module._pz_web_back) Module._pz_web_back();
  });

  // The game's quit: leave the page as an app closes, or start again at the
  // title where there is nowhere to go back to.
  var left = false;
  function leave() {
    if (left || scripted) return;
    left = true;
    syncStore();
    var before = location.href;
    history.go(-2);
    setTimeout(function () { if (location.href === before) location.reload(); }, 400);
  }

  // The fetched scenario files, written into /scripts before the game starts.
  var scriptFiles = {}, scriptMain = null;
  function writeScripts() {
    Object.keys(scriptFiles).forEach(function (rel) {
      if (scriptFiles[rel] === '' && rel !== scriptMain) return;  // not fetched: the game says so
      var dir = '';
      ('scripts/' + rel).split('/').slice(0, -1).forEach(function (part) {
        dir += '/' + part;
        try { Module.FS.mkdir(dir); } catch (e) { /* there already */ }
      });
      Module.FS.writeFile('/scripts/' + rel, scriptFiles[rel]);
    });
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    preRun: [function () { fillDataFolder(); traceDevice(); writeScripts(); }],
    onRuntimeInitialized: function () {
      show('');
      keepOffline();
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])) + '%';
    },
    monitorRunDependencies: function () {},
    onAbort: function (what) { fail('stopped: ' + what, 1); },
    pzFailed: function () { show('Sorry, the game cannot start here.'); },
    pzSyncStore: syncStore,
    pzSoundStates: function () { return contexts.map(function (ctx) { return ctx.state; }); },
    pzSoundCallbacks: function () { return Module._pz_web_sound_callbacks ? Module._pz_web_sound_callbacks() : -1; },
    pzAwake: function () { return !!wakeLock && !wakeLock.released; },
    pzPersistence: function () { return persistence; },
    pzLeave: leave,
  };
  window.addEventListener('pagehide', syncStore);

  // The service worker, once the game's files are here: it fetches them again
  // (checked with the server) into its cache, for the visits without network.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    var again = !!navigator.serviceWorker.controller;  // a visit played from the copy
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      // A new build is looked for on every visit, and fetched if there is one;
      // it plays from the next start. Without the network, the copy plays on.
      if (again) return registration.update().catch(function () {});
    }).catch(function (e) {
      console.warn('pizzaiolo: no copy for play without the network (' + e.message + ')');
    });
  }

  function load() {
    var s = document.createElement('script');
    s.src = 'pizzaiolo.js';
    s.onerror = function () { fail('pizzaiolo.js could not be loaded', 2); };
    document.body.appendChild(s);
  }

  // ?script=URL: a scenario served beside the page, never from another
  // origin, with the files it includes (fetched from beside it in turn).
  var script = params.get('script');
  if (script === null) return load();
  var url;
  try { url = new URL(script, location.href); } catch (e) { return fail('no such script address: ' + script, 2); }
  // A blob: or data: address has this origin too, but no folder to include from.
  if (url.protocol !== location.protocol || url.origin !== location.origin)
    return fail('a script must be served beside the page: ' + script, 2);
  var base = new URL('.', url);
  var files = {};  // path under /scripts -> text
  function fetchScript(u, depth) {
    var rel;
    try {
      rel = decodeURIComponent(u.pathname.slice(base.pathname.length)) || 'script.txt';
    } catch (e) {
      return Promise.reject(new Error(u.pathname + ' is not a file name (a bad % escape)'));
    }
    if (files[rel] !== undefined || depth > 32) return Promise.resolve(rel);
    if (u.origin !== location.origin || u.pathname.indexOf(base.pathname) !== 0)
      return Promise.reject(new Error('it includes ' + u.href + ', from outside its folder'));
    files[rel] = '';
    return fetch(u.href, { credentials: 'same-origin', cache: 'no-store' }).then(function (r) {
      if (!r.ok) throw new Error(u.pathname + ': HTTP ' + r.status);
      return r.text();
    }).then(function (text) {
      files[rel] = text;
      var included = [];
      text.split('\n').forEach(function (line) {
        var m = /^\s*include\s+("([^"]*)"|(\S+))\s*(#.*)?$/.exec(line);
        var name = m && (m[2] !== undefined ? m[2] : m[3]);
        // A name the game finds among its own scenarios is not fetched.
        if (name && name.charAt(0) !== '/') included.push(fetchScript(new URL(name, u), depth + 1).catch(function () {}));
      });
      return Promise.all(included).then(function () { return rel; });
    });
  }
  fetchScript(url, 0).then(function (main) {
    scriptFiles = files;
    scriptMain = main;
    args.push('--script', '/scripts/' + main);
    load();
  }).catch(function (e) { fail('cannot read the script ' + script + ' (' + e.message + ')', 2); });
})();
