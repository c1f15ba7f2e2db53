// Where a sandbox frame's time goes in Chromium's software WebGL: every
// WebGL 2 call is counted and timed on the page (the time the call keeps the
// main thread, which is where the game's frame runs), beside the frames'
// rate and the share of each frame spent inside the game's own callback.
// Not a test: run it by hand after ./dev web's build,
//   node web/profile-frame.mjs [BUILD_DIR]   (default build-web/)
// and read the table it prints.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const buildDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const server = spawn('python3', [path.join(root, 'web/serve.py'), buildDir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
    if (m) resolve(m[0]);
  });
});
const browser = await puppeteer.launch({
  executablePath: process.env.BH_CHROMIUM || '/usr/bin/chromium', headless: true,
  args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-dev-shm-usage', '--mute-audio'],
});
try {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.setViewport({ width: 1280, height: 720 });
  // Wraps every method of the WebGL 2 context before the game makes one.
  await page.evaluateOnNewDocument(() => {
    const stats = window.bhGlStats = { calls: {}, frames: 0, inFrame: 0, on: false };
    const proto = WebGL2RenderingContext.prototype;
    for (const name of Object.getOwnPropertyNames(proto)) {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      if (!d || typeof d.value !== 'function') continue;
      const original = d.value;
      proto[name] = function(...args) {
        if (!stats.on) return original.apply(this, args);
        const t0 = performance.now();
        const r = original.apply(this, args);
        const s = stats.calls[name] || (stats.calls[name] = [0, 0]);
        s[0] += 1;
        s[1] += performance.now() - t0;
        return r;
      };
    }
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf((t) => {
      const t0 = performance.now();
      cb(t);
      if (stats.on) {
        stats.frames += 1;
        stats.inFrame += performance.now() - t0;
      }
    });
  });
  await page.goto(url + '?scene=World&host=sim&seed=20261223');
  await page.waitForFunction(() => window.bhPage && window.bhPage.scene === 'World', { timeout: 240000 });
  await page.waitForFunction(() => Module.ccall('bh_web_time', 'number') > 10, { timeout: 240000, polling: 200 });
  const result = await page.evaluate(() => new Promise((resolve) => {
    const s = window.bhGlStats;
    s.on = true;
    const t0 = performance.now();
    setTimeout(() => {
      s.on = false;
      resolve({ wall: performance.now() - t0, frames: s.frames, inFrame: s.inFrame, calls: s.calls });
    }, 5000);
  }));
  const perFrame = (x) => (x / Math.max(result.frames, 1));
  console.log(`${(result.frames * 1000 / result.wall).toFixed(1)} frames a second; ` +
              `${perFrame(result.inFrame).toFixed(2)} ms of each frame inside the game's callback`);
  const rows = Object.entries(result.calls).sort((a, b) => b[1][1] - a[1][1]).slice(0, 20);
  console.log('WebGL call                         calls/frame   ms/frame');
  for (const [name, [n, ms]] of rows)
    console.log(`${name.padEnd(34)} ${perFrame(n).toFixed(1).padStart(11)} ${perFrame(ms).toFixed(3).padStart(10)}`);
} finally {
  await browser.close();
  server.kill();
}
