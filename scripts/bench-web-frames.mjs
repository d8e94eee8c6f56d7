// The page's frames in Debian's headless Chromium, as the page itself times them: each frame's share of
// the game (update, physics and the GL calls handed to the browser, not the GPU's drawing), read from the
// game's own frame timer through the test hook. Several pages run one after the other, alternating round by
// round, so a figure and the one it is compared with see the same machine.
//   node scripts/bench-web-frames.mjs [--seconds S] [--rounds N] [--ratio R] NAME=URL...
// Each run: a 412 x 915 phone at device pixel ratio 2.625 (or R) with touch, a fresh storage, seed 1, stage 0, taps
// at 4 a second from 2 s after the game scene starts, S seconds measured (20 by default).
import { createRequire } from 'node:module';
import os from 'node:os';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
let seconds = 20, rounds = 1, ratio = 2.625;
const pages = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--seconds') seconds = Number(args[++i]);
  else if (args[i] === '--rounds') rounds = Number(args[++i]);
  else if (args[i] === '--ratio') ratio = Number(args[++i]);
  else if (/^[^=]+=https?:/.test(args[i])) pages.push({ name: args[i].slice(0, args[i].indexOf('=')), url: args[i].slice(args[i].indexOf('=') + 1) });
  else throw new Error(`bench-web-frames: what is "${args[i]}"? Expected --seconds S, --rounds N, --ratio R or NAME=URL`);
}
if (!pages.length || !(seconds > 0) || !(rounds >= 1) || !(ratio > 0))
  throw new Error('bench-web-frames: give at least one NAME=URL, and a positive --seconds, --rounds and --ratio');

const PHONE = { width: 412, height: 915, deviceScaleFactor: ratio, isMobile: true, hasTouch: true };
const UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36';
const RING = 240; // the game keeps its last 240 frame times; it is read more often than that fills
const sleep = ms => new Promise(r => setTimeout(r, ms));
const withSeed = url => url + (url.includes('?') ? '&' : '?') + 'seed=1';

async function run(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: PHONE, userAgent: UA });
  let pageError = null;
  page.on('pageerror', e => { pageError = e.message; });
  await page.goto(withSeed(url));
  const state = () => page.evaluate(() => window.kernelworks && window.kernelworks.state());
  const end = Date.now() + 90000;
  let s;
  for (;;) {
    s = await state();
    if (s && s.scene === 'Game' && s.stages && s.stages.length && s.stages[0].made) break;
    const error = pageError || await page.evaluate(() => window.kernelworksError || null);
    if (error) throw new Error(`${url}: the page says: ${error}`);
    if (Date.now() > end) throw new Error(`${url}: no game scene within 90 s`);
    await sleep(200);
  }
  const firstGameFrame = s.first_game_frame_ms;
  const page0 = await page.evaluate(() => {
    const res = performance.getEntriesByType('resource').filter(r => /kernelworks\.(wasm|data)$/.test(r.name));
    const c = document.getElementById('canvas');
    return { bytes: res.reduce((n, r) => n + r.transferSize, 0), width: c.width, height: c.height,
             path: window.kernelworks.renderPath || '' };
  });
  await sleep(2000);
  // Taps on the clock, not after each other's acknowledgement, as a finger does.
  const cdp = await page.createCDPSession();
  let tapping = true;
  const taps = (async () => {
    for (let i = 0; tapping; i++) {
      const point = { x: 206 + (i % 5) * 8, y: 470 + (i % 3) * 10 };
      cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] }).catch(() => {});
      cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }).catch(() => {});
      await sleep(250);
    }
  })();
  const clock = () => page.evaluate(() => performance.now());
  const frames = [];
  let last = await state();
  const t0 = await clock(), start = last;
  let lost = 0;
  while ((await clock()) - t0 < seconds * 1000) {
    await sleep(1000);
    const now = await state();
    for (let k = Math.max(last.frames, now.frames - RING); k < now.frames; k++) frames.push(now.frame_ms[k % RING]);
    lost += Math.max(0, now.frames - last.frames - RING);
    last = now;
  }
  const elapsed = (await clock()) - t0;
  tapping = false;
  await taps;
  await context.close();
  return { ...page0, firstGameFrame, frames, lost, elapsed, fps: 1000 * (last.frames - start.frames) / elapsed,
           released: last.stages[0].pieces_released - start.stages[0].pieces_released, bodies: last.bodies };
}

const at = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
// The median run's first game frame, and the latest one when there were several runs.
function firstFrames(rs) {
  const t = rs.map(r => r.firstGameFrame / 1000).sort((a, b) => a - b);
  return t.length > 1 ? `${at(t, 0.5).toFixed(2)} (${t[t.length - 1].toFixed(2)})` : t[0].toFixed(2);
}
const browser = await puppeteer.launch({
  executablePath: process.env.KW_CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  // The same browser as the browser test: Chromium's sandbox refuses root; SwiftShader draws.
  args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
         '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
});
const results = pages.map(() => []);
try {
  for (let round = 0; round < rounds; round++)
    for (let i = 0; i < pages.length; i++) {
      const load = os.loadavg()[0];
      const r = await run(browser, pages[i].url);
      results[i].push({ ...r, load });
      console.error(`bench-web-frames: round ${round + 1} ${pages[i].name}: ${r.frames.length} frames, load average ${load.toFixed(1)}`);
    }
} finally {
  await browser.close();
}

console.log(`The page's own frame time (update, physics, GL calls; not the GPU's drawing) in headless Chromium, ` +
            `412 x 915 at device pixel ratio ${ratio}, stage 0, 4 taps a second, ${seconds} s a run, ${rounds} run(s) each:`);
console.log('  page                             backing      frame ms: median   95th   99th    max   frames/s  pieces    first game frame  download');
for (let i = 0; i < pages.length; i++) {
  const all = results[i].flatMap(r => r.frames).sort((a, b) => a - b);
  const rs = results[i];
  const mean = f => rs.reduce((n, r) => n + f(r), 0) / rs.length;
  const r0 = rs[0];
  const backing = `${r0.width} x ${r0.height}`;
  const name = pages[i].name + (r0.path ? ` (${r0.path})` : '');
  console.log(`  ${name.padEnd(32)} ${backing.padEnd(12)} ${at(all, 0.5).toFixed(1).padStart(15)} ${at(all, 0.95).toFixed(1).padStart(6)} ` +
              `${at(all, 0.99).toFixed(1).padStart(6)} ${all[all.length - 1].toFixed(1).padStart(6)} ${mean(r => r.fps).toFixed(1).padStart(10)} ` +
              `${mean(r => r.released).toFixed(0).padStart(7)} ${firstFrames(rs).padStart(17)} s ` +
              `${(r0.bytes / 1e6).toFixed(2).padStart(6)} MB`);
  const lost = rs.reduce((n, r) => n + r.lost, 0);
  if (lost) console.log(`    (${lost} frames came and went between two reads and are not counted)`);
}
console.log('  frames/s is what the page drew, the GPU\'s share included; first game frame is from the page\'s start, ' +
            'the median run\'s (the latest run\'s); download is the wasm and data as served (gzip).');
