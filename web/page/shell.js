// The page around the game: checks for WebGL 2, shows the download's
// progress, turns the address's few options into the game's arguments,
// offers full screen and says when the game has ended.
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
      } else if (what === 'started') {
        page.state = 'running';
        show(null);
        $('fullscreen').hidden = false;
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

  $('fullscreen').addEventListener('click', function() {
    var stage = $('stage');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function() {});
  });

  // With the page cross-origin isolated (the server sends both headers),
  // the build with web workers runs; anywhere else the one-thread build.
  var code = document.createElement('script');
  var threads = window.crossOriginIsolated && query.get('threads') !== '0' && window.bhBuilds && window.bhBuilds.threads;
  code.src = threads ? 'blockhaven-mt.js' : 'blockhaven.js';
  page.build = code.src.replace(/^.*\//, '');
  code.async = true;
  code.onerror = function() {
    page.state = 'error';
    status.textContent = 'The game could not be downloaded.';
  };
  document.body.appendChild(code);
})();
