// The page around the game: checks for WebGL 2, shows the download's
// progress, turns the address's few options into the game's arguments,
// offers full screen, passes a phone's on-screen keyboard to the game, keeps
// the site for offline play (sw.js) and says when the game has ended or a
// new version is ready.
(function() {
  'use strict';
  var $ = function(id) { return document.getElementById(id); };
  var show = function(id) {
    ['loading', 'nowebgl', 'busy', 'ended'].forEach(function(o) { $(o).hidden = o !== id; });
  };

  var probe = document.createElement('canvas');
  if (!probe.getContext('webgl2')) {
    show('nowebgl');
    window.bhPage = { state: 'no-webgl2' };
    return;
  }

  // Only options that cannot point the game elsewhere are read from the
  // address: a link someone else made must not change where the game
  // sends requests or which address "visit our site" opens.
  var query = new URLSearchParams(location.search);
  var args = [];
  var scene = query.get('scene');
  if (scene && /^[A-Za-z0-9 ]{1,40}$/.test(scene)) args.push('--scene', scene);
  var seed = query.get('seed');
  if (seed && /^-?\d{1,10}$/.test(seed)) args.push('--seed', seed);
  var host = query.get('host');
  if (host === 'none' || host === 'sim') args.push('--host', host);
  var quit = query.get('quit-after');
  if (quit && /^\d{1,5}(\.\d+)?$/.test(quit)) args.push('--quit-after', quit);
  if (query.get('fixed') === '1') args.push('--fixed-step');
  if (query.get('keep-frames') === '1') args.push('--keep-frames');
  // An input script from this same site (tests and demos).
  var script = null;
  if (query.get('script')) {
    var url = new URL(query.get('script'), location.href);
    if (url.origin === location.origin) {
      script = url.href;
      args.push('--script', '/tmp/input.script');
    }
  }

  var page = window.bhPage = { state: 'loading', scene: '', events: [], started: performance.now() };
  var fill = $('fill'), status = $('status');
  var Module = window.Module = {
    canvas: $('canvas'),
    arguments: args,
    print: function(text) { console.log(text); },
    // The game's log has error lines of its own (every ad request is one);
    // they are the game talking, not the page failing, so they go out as
    // warnings and the console's errors stay the page's.
    printErr: function(text) {
      console.warn(text);
    },
    setStatus: function(text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) fill.style.width = Math.min(100, 100 * Number(m[1]) / Number(m[2])) + '%';
      status.textContent = text ? text.replace(/\s*\(.*\)$/, '') : '';
    },
    onBhEvent: function(what, detail) {
      page.events.push([what, detail, performance.now()]);
      if (what === 'scene') {
        page.scene = detail;
        if (!page.firstScene) {
          page.firstScene = detail;
          page.firstSceneAt = performance.now();
        }
        // The button has the top right corner to itself only on the title;
        // elsewhere the game's own controls are there (F11 still works).
        $('fullscreen').hidden = detail !== 'Title' || page.state !== 'running';
      } else if (what === 'started') {
        page.state = 'running';
        show(null);
        $('fullscreen').hidden = page.scene !== 'Title';
        keepOffline();
      } else if (what === 'typing') {
        typing(detail === '1');
      } else if (what === 'quit') {
        page.state = 'ended';
        $('fullscreen').hidden = true;
        show('ended');
      } else if (what === 'busy') {
        page.state = 'busy';
        show('busy');
      } else if (what === 'no-webgl2') {
        page.state = 'no-webgl2';
        show('nowebgl');
      } else if (what === 'error') {
        page.state = 'error';
        $('endedText').textContent = 'The game could not start: ' + detail;
        show('ended');
      }
    },
    preRun: [],
    onAbort: function(what) {
      page.state = 'error';
      $('endedText').textContent = 'The game stopped: ' + what;
      show('ended');
    }
  };
  if (script) {
    Module.preRun.push(function() {
      Module.addRunDependency('bh-script');
      fetch(script).then(function(r) { return r.ok ? r.text() : ''; }).catch(function() { return ''; })
        .then(function(text) {
          Module.FS.writeFile('/tmp/input.script', text);
          Module.removeRunDependency('bh-script');
        });
    });
  }

  // A phone opens its on-screen keyboard only for a focused text input:
  // while a field of the game has the focus, the hidden one has it, and what
  // is typed into it goes to the game. A hardware keyboard's keys reach the
  // game as key events (it keeps them from the input). The input holds one
  // space, so a backspace on an empty field still has something to delete.
  var box = $('typing');
  var typing = function(on) {
    if (on) {
      box.value = ' ';
      box.focus({ preventScroll: true });
    } else if (document.activeElement === box) {
      box.blur();
    }
  };
  box.addEventListener('input', function(e) {
    var typed = e.inputType === 'deleteContentBackward' ? '\b' : box.value.replace(/^ /, '');
    box.value = ' ';
    if (typed && Module.calledRun) Module.ccall('bh_web_text', null, ['string'], [typed]);
  });

  // Only the characters the game's texts use are in the build's fonts; the
  // first typed one beyond them fetches the whole fallback font.
  Module.bhFetchFullFont = function() {
    var name = builds.fullFont;
    if (!name) return;
    fetch(name).then(function(r) { return r.ok ? r.arrayBuffer() : Promise.reject(r.status); })
      .then(function(buffer) {
        Module.FS.mkdirTree('/fonts');
        Module.FS.writeFile('/fonts/fallback.ttf', new Uint8Array(buffer));
        Module.ccall('bh_web_font_ready', null, ['string'], ['/fonts/fallback.ttf']);
        page.fullFont = true;
      })
      .catch(function(e) { console.warn('the full fallback font could not be fetched: ' + e); });
  };

  // Offline play: browsers allow a service worker on https and on
  // localhost only. Registered once the game runs, so the worker's copies
  // come from the HTTP cache the download just filled, not the network.
  var reloadAsked = false;
  var keepOffline = function() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    var sw = navigator.serviceWorker;
    sw.addEventListener('message', function(e) {
      if (e.data && e.data.cmd === 'kept') page.offlineReady = e.data.version;
    });
    sw.addEventListener('controllerchange', function() {
      if (reloadAsked) location.reload();
    });
    sw.register('sw.js').then(function(reg) {
      var offerUpdate = function(worker) {
        // A first install has nothing to replace; a later one waits for the player.
        if (!sw.controller) return;
        page.updateReady = true;
        $('update').hidden = false;
        $('updateNow').onclick = function() {
          reloadAsked = true;
          worker.postMessage({ cmd: 'activate' });
        };
      };
      var watch = function(worker) {
        if (!worker) return;
        worker.addEventListener('statechange', function() {
          if (worker.state === 'installed') offerUpdate(worker);
        });
      };
      // The browser may have found the new build before the page listens.
      if (reg.waiting) offerUpdate(reg.waiting);
      else watch(reg.installing);
      reg.addEventListener('updatefound', function() { watch(reg.installing); });
      return sw.ready;
    }).then(function(reg) {
      reg.active.postMessage({ cmd: 'keep', build: page.build.replace(/\.js$/, '') });
    }).catch(function(e) { console.warn('offline play is not available: ' + e); });
  };

  $('fullscreen').addEventListener('click', function() {
    var stage = $('stage');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function() {});
  });

  // With the page cross-origin isolated (the server sends both headers),
  // the build with web workers runs; anywhere else the one-thread build.
  // Its files go by names with their content's hash (builds.js maps them).
  var builds = window.bhBuilds || { files: {} };
  var threads = window.crossOriginIsolated && query.get('threads') !== '0' && builds.threads;
  var game = threads ? 'blockhaven-mt' : 'blockhaven';
  var fileOf = function(name) { return new URL(builds.files[name] || name, location.href).href; };
  page.build = game + '.js';
  Module.locateFile = function(path) { return fileOf(path); };
  var failed = function() {
    page.state = 'error';
    status.textContent = 'The game could not be downloaded.';
  };
  // Fetched once and handed over as a blob: every web worker starts from
  // the same copy instead of asking the server again.
  fetch(fileOf(game + '.js')).then(function(r) { return r.ok ? r.blob() : Promise.reject(r.status); })
    .then(function(blob) {
      blob = new Blob([blob], { type: 'text/javascript' });
      Module.mainScriptUrlOrBlob = blob;
      var code = document.createElement('script');
      code.src = URL.createObjectURL(blob);
      code.async = true;
      code.onerror = failed;
      document.body.appendChild(code);
    }).catch(failed);
})();
