// The browser build played in Debian's Chromium, headless, through
// puppeteer-core: the page is served by web/serve.py from the build folder
// (BH_WEB_BUILD, default build-web/) and driven with real key, pointer and
// touch events or the game's own input scripts.
//
// Run: node --test web/tests/   (./dev test does, after ./dev web's build)
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const buildDir = path.resolve(process.env.BH_WEB_BUILD || path.join(root, 'build-web'));
// BH_CHROMIUM, or the first Chromium on PATH.
const chromium = process.env.BH_CHROMIUM ||
  (process.env.PATH || '').split(path.delimiter).flatMap((d) => ['chromium', 'chromium-browser'].map((n) => path.join(d, n)))
    .find((f) => fs.existsSync(f)) || '/usr/bin/chromium';

// Software WebGL 2: no GPU on the test machines. Chromium will not start as
// root with its sandbox on; anyone else keeps it. The network switches keep
// a closed network's refused connections out of the runs.
const kBrowserArgs = [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader', '--disable-dev-shm-usage', '--mute-audio', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run'];
const kViewport = { width: 1280, height: 720 };
// Game pixels on a 1280 x 720 canvas, origin bottom left (the pause menu's
// Quit button of the sandbox, as the desktop playthrough uses it).
const kPauseQuit = '640 310';
// The one seed the scripted sandbox runs use: the aim fits its terrain.
const kSandbox = '?scene=World&host=sim&seed=20261223&fixed=1';

let server, baseUrl, browser;
// The world the build with web workers made, for the one-thread build to match.
let madeWithWorkers = null;

function startServer(dir = buildDir) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', [path.join(root, 'web/serve.py'), dir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
      if (m) resolve({ child, url: m[0] });
    });
    child.on('exit', (code) => reject(new Error('the page server ended with ' + code)));
  });
}

// Counts every byte the server sends through it, workers' and the service
// worker's fetches included: what a player's connection would carry.
function countingProxy(target) {
  const to = new URL(target);
  const proxy = { bytes: 0 };
  proxy.server = net.createServer((client) => {
    const upstream = net.connect(Number(to.port), to.hostname);
    client.pipe(upstream);
    upstream.on('data', (d) => {
      proxy.bytes += d.length;
      client.write(d);
    });
    upstream.on('end', () => client.end());
    upstream.on('error', () => client.destroy());
    client.on('error', () => upstream.destroy());
  });
  return new Promise((resolve) => proxy.server.listen(0, '127.0.0.1', () => {
    proxy.url = 'http://127.0.0.1:' + proxy.server.address().port + '/';
    resolve(proxy);
  }));
}

before(async () => {
  assert.ok(fs.existsSync(path.join(buildDir, 'blockhaven.wasm')), 'no browser build in ' + buildDir + ' (./dev web)');
  // The scripted runs read their input from the same site as the page.
  fs.mkdirSync(path.join(buildDir, 'test-scripts'), { recursive: true });
  ({ child: server, url: baseUrl } = await startServer());
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: kBrowserArgs });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

function writeScript(name, text) {
  fs.writeFileSync(path.join(buildDir, 'test-scripts', name), text);
  return 'test-scripts/' + name;
}

// A fresh browser profile: its own IndexedDB, so tests never see each other's saves.
async function openGame({ touch = false, base = null } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ ...kViewport, hasTouch: touch });
  const game = { context, page, log: [], problems: [] };
  page.on('console', (m) => {
    game.log.push(m.text());
    if (m.type() === 'error') game.problems.push('console error: ' + m.text());
  });
  page.on('pageerror', (e) => game.problems.push('page error: ' + e.message));
  page.on('requestfailed', (r) => game.problems.push('request failed: ' + r.url()));
  game.base = base || baseUrl;
  game.load = async (query = '') => {
    game.log.length = 0;
    await page.goto(game.base + query);
  };
  game.scene = () => page.evaluate(() => window.bhPage && window.bhPage.scene);
  // A scene's first frames lay its interface out; a tap waits for them.
  game.waitScene = async (name, timeout = 120000) => {
    await page.waitForFunction((n) => window.bhPage && window.bhPage.scene === n, { timeout, polling: 100 }, name);
    await new Promise((r) => setTimeout(r, 500));
  };
  game.waitLog = async (text, timeout = 120000) => {
    const start = Date.now();
    while (!game.log.some((l) => l.includes(text))) {
      if (Date.now() - start > timeout) throw new Error('no log line "' + text + '" in:\n' + game.log.join('\n'));
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  game.buttons = () => page.evaluate(() => JSON.parse(Module.ccall('bh_web_buttons', 'string')));
  game.tap = async (name) => {
    const b = (await game.buttons()).find((x) => x.name === name);
    assert.ok(b, 'no button ' + name + ' on ' + (await game.scene()));
    await page.touchscreen.tap(b.x + b.w / 2, b.y + b.h / 2);
  };
  // Waits until what the game wrote is in IndexedDB.
  game.flushed = () =>
    page.waitForFunction(() => {
      const s = Module.bhStorage;
      return s && s.flushes > 0 && !s.syncing && !s.scheduled && !s.again;
    }, { timeout: 30000, polling: 50 });
  game.readFile = async (file) =>
    Buffer.from(await page.evaluate((f) => {
      const bytes = Module.FS.readFile(f);
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    }, file), 'base64');
  game.time = () => game.page.evaluate(() => Module.ccall('bh_web_time', 'number'));
  game.untilTime = (t) => game.page.waitForFunction((at) => Module.ccall('bh_web_time', 'number') >= at,
                                                    { timeout: 240000, polling: 50 }, t);
  // The service worker has kept this build for offline play.
  game.offlineReady = () => page.waitForFunction(() => !!window.bhPage.offlineReady, { timeout: 60000, polling: 100 });
  game.preferences = () => page.evaluate(() => JSON.parse(Module.ccall('bh_web_preferences', 'string')));
  game.close = () => context.close();
  return game;
}

describe('the browser build', () => {
  test('the title draws, with no console errors, and the time to it is printed', async () => {
    const game = await openGame();
    try {
      await game.load('?keep-frames=1');
      await game.waitScene('Title', 60000);
      const toTitle = await game.page.evaluate(() => window.bhPage.firstSceneAt);
      // A few frames on, so the scene has drawn.
      await new Promise((r) => setTimeout(r, 1000));
      const picture = await game.page.evaluate(() => {
        const gl = document.getElementById('canvas');
        const probe = document.createElement('canvas');
        probe.width = 64;
        probe.height = 36;
        const ctx = probe.getContext('2d');
        ctx.drawImage(gl, 0, 0, probe.width, probe.height);
        const px = ctx.getImageData(0, 0, probe.width, probe.height).data;
        const colours = new Set();
        for (let i = 0; i < px.length; i += 4) colours.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
        return { colours: colours.size, width: gl.width, height: gl.height,
                 loadingShown: !document.getElementById('loading').hidden };
      });
      console.log(`time to the title: ${Math.round(toTitle)} ms after the page began loading ` +
                  `(headless Chromium, software WebGL 2)`);
      assert.equal(picture.width, kViewport.width, 'the drawing buffer follows the window');
      assert.equal(picture.height, kViewport.height);
      assert.ok(picture.colours >= 16, 'the canvas shows a picture, not a blank fill (' + picture.colours + ' colours)');
      assert.equal(picture.loadingShown, false, 'the progress screen is gone');
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('the drawing buffer follows the window and the device pixel ratio', async () => {
    const game = await openGame();
    try {
      await game.page.setViewport({ width: 800, height: 500, deviceScaleFactor: 2 });
      await game.load();
      await game.waitScene('Title', 60000);
      const size = () => game.page.evaluate(() => [document.getElementById('canvas').width,
                                                   document.getElementById('canvas').height]);
      assert.deepEqual(await size(), [1600, 1000]);
      await game.page.setViewport({ width: 600, height: 420, deviceScaleFactor: 2 });
      await game.page.waitForFunction(() => document.getElementById('canvas').width === 1200, { timeout: 10000 });
      assert.deepEqual(await size(), [1200, 840]);
      // Taps land on the buttons where they are drawn at the new size.
      const play = (await game.buttons()).find((b) => b.name === 'Play');
      assert.ok(play && play.x > 0 && play.x + play.w < 600 && play.y + play.h < 420, JSON.stringify(play));
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('without WebGL 2 the page says so instead of starting', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.evaluateOnNewDocument(() => {
        const original = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function(kind, ...rest) {
          return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
        };
      });
      await page.goto(baseUrl);
      const state = await page.evaluate(() => ({
        state: window.bhPage.state,
        message: document.getElementById('nowebgl').hidden ? '' : document.getElementById('nowebgl').innerText,
        loaded: !!window.Module && !!window.Module.calledRun,
      }));
      assert.equal(state.state, 'no-webgl2');
      assert.match(state.message, /needs WebGL 2/);
      assert.equal(state.loaded, false, 'the game code is not even downloaded');
    } finally {
      await context.close();
    }
  });

  test('the site button opens a new tab, and a second tab of the game waits instead of starting', async () => {
    const game = await openGame();
    try {
      await game.load('?keep-frames=1');
      await game.waitScene('Title', 60000);
      const opened = browser.waitForTarget((t) => t.type() === 'page' && t.url().startsWith('https://'), { timeout: 20000 });
      const site = (await game.buttons()).find((b) => b.name === 'VisitSite');
      assert.ok(site, 'the title has its site button');
      await game.page.mouse.click(site.x + site.w / 2, site.y + site.h / 2);
      const tab = await opened;
      assert.match(tab.url(), /^https:\/\//);
      assert.equal(await game.scene(), 'Title', 'the game stays where it was');

      // The same profile in a second tab: the first one holds the saves.
      const second = await game.context.newPage();
      await second.goto(baseUrl);
      await second.waitForFunction(() => window.bhPage && window.bhPage.state !== 'loading', { timeout: 30000 });
      assert.equal(await second.evaluate(() => window.bhPage.state), 'busy');
      assert.match(await second.evaluate(() => document.getElementById('busy').innerText), /already open in another tab/);
    } finally {
      await game.close();
    }
  });

  test('without Web Locks (plain http on a name other than localhost) a second tab still waits', async () => {
    // The page's name maps to this machine, but it is no secure context, so
    // the browser offers no Web Locks: the tabs settle it over a channel.
    const other = await puppeteer.launch({
      executablePath: chromium, headless: true,
      args: [...kBrowserArgs, '--host-resolver-rules=MAP blockhaven.test 127.0.0.1'],
    });
    try {
      const context = await other.createBrowserContext();
      const url = baseUrl.replace('127.0.0.1', 'blockhaven.test');
      const first = await context.newPage();
      await first.goto(url + '?keep-frames=1');
      await first.waitForFunction(() => window.bhPage && window.bhPage.scene === 'Title', { timeout: 120000, polling: 100 });
      assert.deepEqual(await first.evaluate(() => [typeof navigator.locks, Module.bhStorage.guard]), ['undefined', 'broadcast']);

      const second = await context.newPage();
      await second.goto(url);
      await second.waitForFunction(() => window.bhPage && window.bhPage.state !== 'loading', { timeout: 30000 });
      assert.equal(await second.evaluate(() => window.bhPage.state), 'busy');
      assert.match(await second.evaluate(() => document.getElementById('busy').innerText), /already open in another tab/);
      // The first tab plays on, and its saves stay the only ones.
      assert.equal(await first.evaluate(() => window.bhPage.scene), 'Title');
      await second.close();
      // Once it is gone, a new tab runs.
      await first.close();
      const third = await context.newPage();
      await third.goto(url);
      await third.waitForFunction(() => window.bhPage && window.bhPage.scene === 'Title', { timeout: 120000, polling: 100 });
    } finally {
      await other.close();
    }
  });

  test('a write to IndexedDB that fails is said in the window, once', async () => {
    const game = await openGame();
    try {
      await game.load('?keep-frames=1');
      await game.waitScene('Title', 60000);
      await game.flushed().catch(() => {});
      // The browser refuses every write from now on, as with a used-up quota.
      await game.page.evaluate(() => {
        Module.FS.syncfs = (populate, done) => setTimeout(() => done(new Error('QuotaExceededError')), 0);
      });
      for (let i = 0; i < 3; i++) {
        await game.page.evaluate((n) => Module.FS.writeFile('/data/probe', 'x' + n), i);
        await new Promise((r) => setTimeout(r, 300));
      }
      await game.page.waitForFunction(() => Module.ccall('bh_web_notice', 'string') === 'Your progress cannot be saved',
                                      { timeout: 30000, polling: 100 });
      assert.ok(game.log.some((l) => l.includes('browser storage: saving failed: Error: QuotaExceededError')), game.log.join('\n'));
      assert.equal(game.log.filter((l) => l.includes('browser storage: saving failed')).length, 1, 'said once while it keeps failing');
    } finally {
      await game.close();
    }
  });

  test('a sandbox world is made, dug into and saved, and loads from IndexedDB after a reload', async () => {
    const game = await openGame();
    const quit = `9 key Escape down\n9.05 key Escape up\n9.5 click ${kPauseQuit}\n`;
    try {
      // 1. A new world, saved on the way back to the title.
      await game.load(kSandbox + '&script=' + writeScript('first.script', quit));
      await game.waitLog('World start: Generating World');
      // The page is cross-origin isolated, so the build with web workers runs.
      assert.deepEqual(await game.page.evaluate(() => [window.crossOriginIsolated, window.bhPage.build]),
                       [true, 'blockhaven-mt.js']);
      await game.waitScene('Title', 240000);
      await game.flushed();
      const made = await game.readFile('/data/general.data');
      assert.ok(made.length > 256 * 64 * 256, 'the whole block array is saved');
      madeWithWorkers = made;

      // 2. After a reload the world comes back; look down, dig, quit to the title.
      const dig = '10 axis Mouse Y -1\n10.12 axis Mouse Y off\n10.6 mouse 0 down\n10.65 mouse 0 up\n' +
                  `11 key Escape down\n11.05 key Escape up\n11.5 click ${kPauseQuit}\n`;
      await game.load(kSandbox + '&script=' + writeScript('dig.script', dig));
      await game.waitLog('World start: Loading World');
      await game.waitScene('Title', 240000);
      await game.flushed();
      const dug = await game.readFile('/data/general.data');

      // 3. One more reload: what loads is the dug world, read back from IndexedDB.
      await game.load(kSandbox);
      await game.waitLog('World start: Loading World');
      assert.ok(!game.log.some((l) => l.includes('World start: Generating World')), 'the world is not made anew');
      const loaded = await game.readFile('/data/general.data');
      assert.ok(loaded.equals(dug), 'the saved world survives the reload byte for byte');

      assert.equal(dug.length, made.length);
      const changed = [];
      for (let i = 0; i < made.length; ++i) if (made[i] !== dug[i]) changed.push(i);
      assert.ok(changed.length >= 1 && changed.length <= 2, 'a block, and at most the plant on it: ' + changed.length);
      for (const i of changed) assert.equal(dug[i], 0, 'the dug block is air in the save');
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('a dig is kept when the tab is closed without quitting', async () => {
    const game = await openGame();
    const quit = `9 key Escape down\n9.05 key Escape up\n9.5 click ${kPauseQuit}\n`;
    try {
      // 1. A world made and saved on the way back to the title.
      await game.load(kSandbox + '&script=' + writeScript('closed-first.script', quit));
      await game.waitScene('Title', 240000);
      await game.flushed();
      const made = await game.readFile('/data/general.data');

      // 2. Back in it: look down, dig, then pause (its ad request says the
      //    dig is behind us) and close the tab. No quit, no menu.
      const dig = '10 axis Mouse Y -1\n10.12 axis Mouse Y off\n10.6 mouse 0 down\n10.65 mouse 0 up\n' +
                  '11 key Escape down\n11.05 key Escape up\n';
      await game.load(kSandbox + '&script=' + writeScript('closed-dig.script', dig));
      await game.waitLog('World start: Loading World');
      await game.waitLog('OnAdRequest', 240000);
      await game.page.close({ runBeforeUnload: true });

      // 3. The page opened again, in the same browser: the dig is there.
      const page = await game.context.newPage();
      await page.goto(baseUrl + kSandbox);
      // The game starts only once the folder is read in from IndexedDB.
      await page.waitForFunction(() => window.bhPage && window.bhPage.scene === 'World', { timeout: 120000, polling: 100 });
      const saved = Buffer.from(await page.evaluate(() => {
        const bytes = Module.FS.readFile('/data/general.data');
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
      }), 'base64');
      assert.equal(saved.length, made.length);
      const changed = [];
      for (let i = 0; i < made.length; ++i) if (made[i] !== saved[i]) changed.push(i);
      assert.ok(changed.length >= 1 && changed.length <= 2, 'the dug block, and at most the plant on it: ' + changed.length);
      for (const i of changed) assert.equal(saved[i], 0, 'the dug block is air in the save');
      assert.ok(await page.evaluate(() => Module.FS.analyzePath('/data/resume.txt').exists), 'where the player was is kept');
    } finally {
      await game.close();
    }
  });

  // A closing tab's renderer may be ended as soon as pagehide returns: what
  // the game sent to IndexedDB then must already be the browser's to keep.
  test('what pagehide sends to IndexedDB is kept when the tab\'s process ends at once', async () => {
    const game = await openGame();
    try {
      await game.load('');
      await game.waitScene('Title', 60000);
      await game.flushed();
      const renderers = () => {
        try {
          return execFileSync('pgrep', ['-f', '--', '--type=renderer']).toString().split('\n').filter(Boolean).map(Number);
        } catch {
          return [];
        }
      };
      // Only this browser's renderers: its own children.
      const ours = execFileSync('ps', ['-o', 'pid=,ppid=', '-e']).toString().trim().split('\n')
        .map((l) => l.trim().split(/\s+/).map(Number));
      const family = new Set([browser.process().pid]);
      for (let grew = true; grew;) {
        grew = false;
        for (const [pid, ppid] of ours) if (family.has(ppid) && !family.has(pid)) { family.add(pid); grew = true; }
      }
      const victims = renderers().filter((pid) => family.has(pid));
      assert.ok(victims.length > 0, 'the page has a renderer of its own');
      // The page goes away, and its main thread never gets another turn:
      // no answer from IndexedDB reaches it before the process is killed.
      game.page.evaluate(() => {
        Module.FS.writeFile('/data/closing-probe', new Uint8Array(1 << 20).fill(7));
        window.dispatchEvent(new PageTransitionEvent('pagehide'));
        for (const start = Date.now(); Date.now() - start < 5000;);
      }).catch(() => {});
      await new Promise((r) => setTimeout(r, 1500));
      for (const pid of victims) try { process.kill(pid, 'SIGKILL'); } catch {}
      await new Promise((r) => setTimeout(r, 500));

      const page = await game.context.newPage();
      await page.goto(baseUrl);
      await page.waitForFunction(() => window.bhPage && window.bhPage.scene === 'Title', { timeout: 60000, polling: 100 });
      assert.equal(await page.evaluate(() => Module.FS.analyzePath('/data/closing-probe').exists ?
                                             Module.FS.readFile('/data/closing-probe').length : -1), 1 << 20);
    } finally {
      await game.close();
    }
  });

  test('the one-thread build makes the same world from the same seed', async (t) => {
    if (!madeWithWorkers) return t.skip('needs the world of the sandbox test');
    const game = await openGame();
    try {
      const quit = `9 key Escape down\n9.05 key Escape up\n9.5 click ${kPauseQuit}\n`;
      await game.load(kSandbox + '&threads=0&script=' + writeScript('single.script', quit));
      await game.waitLog('World start: Generating World');
      assert.equal(await game.page.evaluate(() => window.bhPage.build), 'blockhaven.js');
      await game.waitScene('Title', 240000);
      await game.flushed();
      const made = await game.readFile('/data/general.data');
      assert.ok(made.equals(madeWithWorkers), 'the same bytes with and without web workers');
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('the campaign by touch: title, home, the story, the level map; its progress survives a reload', async () => {
    const game = await openGame({ touch: true });
    try {
      await game.load('?host=sim');
      await game.waitScene('Title', 60000);
      await game.tap('Play');
      await game.waitScene('MyHome');
      await game.tap('Levels');
      // The first visit to the map shows the story first; its pages go on by taps.
      for (let page = 0; page < 10 && (await game.scene()) !== 'SelectLevel'; ++page) {
        await game.page.waitForFunction(() => {
          const s = window.bhPage.scene;
          return s === 'SelectLevel' || JSON.parse(Module.ccall('bh_web_buttons', 'string')).some((b) => b.name === 'Next');
        }, { timeout: 60000, polling: 100 });
        if ((await game.scene()) === 'SelectLevel') break;
        await game.tap('Next');
        await new Promise((r) => setTimeout(r, 700));
      }
      await game.waitScene('SelectLevel');
      const before = await game.preferences();
      assert.ok(before.Story >= 1, 'the story counts as seen: ' + JSON.stringify(before));
      await game.flushed();

      await game.load('?host=sim');
      await game.waitScene('Title', 60000);
      const after = await game.preferences();
      assert.equal(after.Story, before.Story, 'the preference store keeps its values across a reload');
      assert.deepEqual(after, before);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });
});

describe('the installable site', () => {
  test('a first load is small, a second one comes from the caches; the manifest and its icons load', async () => {
    const proxy = await countingProxy(baseUrl);
    const game = await openGame({ base: proxy.url });
    try {
      await game.load();
      await game.waitScene('Title', 60000);
      const firstTitle = await game.page.evaluate(() => window.bhPage.firstSceneAt);
      // The service worker's copies are part of the first visit's cost.
      await game.offlineReady();
      const first = proxy.bytes;
      proxy.bytes = 0;
      await game.load();
      await game.waitScene('Title', 60000);
      const secondTitle = await game.page.evaluate(() => window.bhPage.firstSceneAt);
      await new Promise((r) => setTimeout(r, 1000));
      const second = proxy.bytes;
      console.log(`bytes on the wire: ${first} on a first load, ${second} on a second; time to the title ` +
                  `${Math.round(firstTitle)} ms, then ${Math.round(secondTitle)} ms (headless Chromium)`);
      assert.ok(first <= 2.5e6, 'a first load carries at most 2.5 MB: ' + first);
      assert.ok(second <= 100e3, 'a second load carries at most 100 KB: ' + second);

      const manifest = await game.page.evaluate(async () => {
        const link = document.querySelector('link[rel=manifest]');
        const m = await (await fetch(link.href)).json();
        const icons = await Promise.all(m.icons.map((icon) => new Promise((resolve) => {
          const img = new Image();
          img.onload = () => resolve([icon.sizes, img.naturalWidth + 'x' + img.naturalHeight, icon.type]);
          img.onerror = () => resolve([icon.sizes, 'failed', icon.type]);
          img.src = new URL(icon.src, link.href).href;
        })));
        return { name: m.name, display: m.display, orientation: m.orientation, start: m.start_url, icons };
      });
      assert.deepEqual(manifest, {
        name: 'Blockhaven', display: 'standalone', orientation: 'landscape', start: './',
        icons: [['192x192', '192x192', 'image/png'], ['512x512', '512x512', 'image/png']],
      });
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
      proxy.server.close();
    }
  });

  test('with the server stopped, a reload starts the threaded build and opens the saved world', async () => {
    const own = await startServer();
    const game = await openGame({ base: own.url });
    let stopped = false;
    try {
      const quit = `9 key Escape down\n9.05 key Escape up\n9.5 click ${kPauseQuit}\n`;
      await game.load(kSandbox + '&script=' + writeScript('offline.script', quit));
      await game.waitLog('World start: Generating World');
      await game.waitScene('Title', 240000);
      await game.flushed();
      await game.offlineReady();
      const made = await game.readFile('/data/general.data');

      own.child.kill();
      await new Promise((r) => own.child.once('exit', r));
      stopped = true;
      await game.load();
      await game.waitScene('Title', 60000);
      assert.deepEqual(await game.page.evaluate(() => [window.crossOriginIsolated, window.bhPage.build]),
                       [true, 'blockhaven-mt.js']);
      await game.load(kSandbox);
      await game.waitLog('World start: Loading World');
      assert.ok((await game.readFile('/data/general.data')).equals(made), 'the saved world, read back offline');
    } finally {
      await game.close();
      if (!stopped) own.child.kill();
    }
  });

  test('a new build waits for the player: "a new version is ready", and Reload brings it', async () => {
    // A copy of the site, so the build can change under the page.
    const site = fs.mkdtempSync(path.join(os.tmpdir(), 'bh-site-'));
    for (const f of fs.readdirSync(buildDir)) {
      const from = path.join(buildDir, f);
      if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(site, f));
    }
    fs.cpSync(path.join(buildDir, 'icons'), path.join(site, 'icons'), { recursive: true });
    const own = await startServer(site);
    const game = await openGame({ base: own.url });
    try {
      await game.load();
      await game.waitScene('Title', 60000);
      await game.offlineReady();
      const version = () => game.page.evaluate(() => window.bhPage.offlineReady);
      const first = await version();
      // What a new build changes: the worker's name for its cache.
      for (const f of ['sw.js.br', 'sw.js.gz']) fs.rmSync(path.join(site, f), { force: true });
      const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
      fs.writeFileSync(path.join(site, 'sw.js'), worker.replace(/const VERSION = "[^"]*"/, 'const VERSION = "next"'));
      await game.load();
      await game.waitScene('Title', 60000);
      await game.page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 60000, polling: 100 });
      assert.match(await game.page.evaluate(() => document.getElementById('update').innerText), /A new version is ready/);
      // Nothing reloads by itself meanwhile.
      await new Promise((r) => setTimeout(r, 2000));
      assert.equal(await game.page.evaluate(() => window.bhPage.state), 'running');
      const reloaded = game.page.waitForNavigation({ timeout: 60000 });
      await game.page.click('#updateNow');
      await reloaded;
      await game.waitScene('Title', 60000);
      await game.offlineReady();
      assert.equal(await version(), 'next');
      assert.notEqual(first, 'next');
      assert.equal(await game.page.evaluate(() => document.getElementById('update').hidden), true);
    } finally {
      await game.close();
      own.child.kill();
      fs.rmSync(site, { recursive: true, force: true });
    }
  });

  test('typed text names a new world; a character beyond the cut fonts fetches the full one', async () => {
    const game = await openGame();
    try {
      await game.load('?scene=Worlds&host=sim');
      await game.waitScene('Worlds', 60000);
      const click = async (name) => {
        const b = (await game.buttons()).find((x) => x.name === name);
        assert.ok(b, 'no button ' + name);
        await game.page.mouse.click(b.x + b.w / 2, b.y + b.h / 2);
        await new Promise((r) => setTimeout(r, 300));
      };
      await click('Create');
      await click('NameField');
      // The hidden input has the focus while the field has, for a phone's keyboard.
      assert.equal(await game.page.evaluate(() => document.activeElement && document.activeElement.id), 'typing');
      await game.page.keyboard.type('Hello龘', { delay: 30 });
      await game.page.waitForFunction(() => window.bhPage.fullFont === true, { timeout: 30000, polling: 100 });
      await game.waitLog('full fallback font read');
      await game.page.keyboard.press('Backspace');
      await new Promise((r) => setTimeout(r, 300));
      await click('ConfirmCreate');
      await game.page.waitForFunction(() => {
        const found = [];
        const walk = (dir) => {
          for (const n of Module.FS.readdir(dir)) {
            if (n === '.' || n === '..') continue;
            const p = dir + '/' + n;
            if (Module.FS.isDir(Module.FS.stat(p).mode)) walk(p);
            else if (/name=/.test(Module.FS.readFile(p, { encoding: 'utf8' }))) found.push(Module.FS.readFile(p, { encoding: 'utf8' }));
          }
        };
        walk('/data');
        window.bhInfo = found;
        return found.length > 0;
      }, { timeout: 20000, polling: 200 });
      const infos = await game.page.evaluate(() => window.bhInfo);
      assert.equal(infos.length, 1);
      assert.match(infos[0], /^name=Hello$/m, 'the typed name, its last character taken back: ' + infos[0]);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('on a phone-sized screen a tap on the sandbox pause button opens the pause menu', async () => {
    const game = await openGame({ touch: true });
    try {
      await game.page.setViewport({ width: 844, height: 390, hasTouch: true, isMobile: true });
      await game.load(kSandbox);
      await game.waitScene('World', 240000);
      await game.untilTime(10);  // the world is up (the scripted runs act from here)
      const areas = () => game.page.evaluate(() => JSON.parse(Module.ccall('bh_web_touch_areas', 'string')));
      // The controls show at the first touch.
      await game.page.touchscreen.tap(422, 150);
      await game.page.waitForFunction(() => JSON.parse(Module.ccall('bh_web_touch_areas', 'string'))
        .some((a) => a.name === 'Escape'), { timeout: 60000, polling: 200 });
      const pause = (await areas()).find((a) => a.name === 'Escape');
      assert.ok(pause.x + pause.w <= 844 && pause.y >= 0, JSON.stringify(pause));
      // Nothing of the page lies over it.
      const onTop = await game.page.evaluate((x, y) => document.elementFromPoint(x, y).id,
                                             pause.x + pause.w / 2, pause.y + pause.h / 2);
      assert.equal(onTop, 'canvas');
      await game.page.touchscreen.tap(pause.x + pause.w / 2, pause.y + pause.h / 2);
      await game.page.waitForFunction(() => JSON.parse(Module.ccall('bh_web_buttons', 'string'))
        .some((b) => b.name === 'Resume'), { timeout: 20000, polling: 100 });
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('the click that captures the mouse leaves the world as it was', async (t) => {
    if (!madeWithWorkers) return t.skip('needs the world of the sandbox test');
    const game = await openGame();
    try {
      // Looks down at the ground in reach (as the dig test does), then quits.
      const script = '10 axis Mouse Y -1\n10.12 axis Mouse Y off\n' +
                     `14 key Escape down\n14.05 key Escape up\n14.5 click ${kPauseQuit}\n`;
      await game.load(kSandbox + '&script=' + writeScript('capture.script', script));
      await game.waitLog('World start: Generating World');
      await game.untilTime(11);
      await game.page.mouse.click(kViewport.width / 2, kViewport.height / 2);
      await game.waitScene('Title', 240000);
      await game.flushed();
      const after = await game.readFile('/data/general.data');
      assert.ok(after.equals(madeWithWorkers), 'no block dug by the click that asked for the mouse');
    } finally {
      await game.close();
    }
  });
});
