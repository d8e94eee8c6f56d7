// The browser build played the way a player plays it: Debian's Chromium, headless, in a phone's viewport
// with touch. Run by tests/web/run.sh, which serves the page; the arguments are the page's address, the
// desktop executable (for the picture to compare with) and a fresh folder for what the test writes.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import puppeteer from 'puppeteer-core';
import { inPlay, state, until } from './hook.mjs';

const [url, desktop, outDir] = process.argv.slice(2);
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36';
const sleep = ms => new Promise(r => setTimeout(r, ms));
let failed = 0, passed = 0;

async function step(name, body) {
  const t0 = Date.now();
  try {
    await body();
    passed++;
    console.log(`ok - ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`not ok - ${name}\n  ${String(e.stack || e).split('\n').join('\n  ')}`);
  }
}


async function openPage(context, viewport, test) {
  const page = await context.newPage();
  await page.emulate({ viewport, userAgent: UA });
  page.on('pageerror', e => console.log(`  page error: ${e.message}`));
  if (test) await page.evaluateOnNewDocument(t => { window.kernelworksTest = t; }, test);
  await page.goto(url);
  return page;
}

const browser = await puppeteer.launch({
  executablePath: process.env.KW_CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  // Chromium refuses its sandbox to root; anyone else keeps it.
  args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
         '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
});
const fresh = () => browser.createBrowserContext(); // its own storage: a first visit

try {
  await step('a page opened from disk, or in a browser without WebGL 2, says what is wrong', async () => {
    const context = await fresh();
    const site = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../build-web/site/index.html');
    const disk = await context.newPage();
    await disk.goto('file://' + site);
    assert.match(await disk.evaluate(() => window.kernelworksError || ''), /must be served/);
    const noGl = await context.newPage();
    await noGl.evaluateOnNewDocument(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : get.call(this, kind, ...rest); };
    });
    await noGl.goto(url);
    assert.match(await noGl.evaluate(() => document.getElementById('message').textContent), /WebGL 2/);
    await context.close();
  });

  const context = await fresh();
  const page = await openPage(context, PHONE, { seed: 1 });
  let inGame;
  await step('the splash hands over to the game; a software GL draws one pixel per CSS pixel', async () => {
    const first = await until(page, 'a first frame', s => s.frames > 0, 60);
    assert.equal(first.scene, 'Splash');
    inGame = await until(page, 'the game scene', inPlay, 90);
    const load = await page.evaluate(() => {
      const res = performance.getEntriesByType('resource').filter(r => /kernelworks\.(wasm|data|js)$/.test(r.name));
      return { bytes: res.reduce((n, r) => n + r.transferSize, 0), files: res.length };
    });
    console.log(`  first frame ${first.first_frame_ms.toFixed(0)} ms after the page's start, first game frame ` +
                `${inGame.first_game_frame_ms.toFixed(0)} ms; download ${(load.bytes / 1e6).toFixed(2)} MB in ${load.files} files`);
    // This Chromium draws with SwiftShader, so the page takes its light path.
    const drawn = await page.evaluate(() => ({ w: document.getElementById('canvas').width, h: document.getElementById('canvas').height,
                                               path: window.kernelworks.renderPath, renderer: window.kernelworks.renderer }));
    assert.match(drawn.renderer, /SwiftShader/);
    assert.equal(drawn.path, 'light');
    assert.deepEqual([drawn.w, drawn.h], [PHONE.width, PHONE.height]);
  });

  await step('a GPU\'s path draws at the phone\'s pixel density; only a software GL gets the light path', async () => {
    const context = await fresh();
    const full = await openPage(context, PHONE, { seed: 1, render: 'full' });
    await until(full, 'a first frame', s => s.frames > 0, 60);
    const drawn = await full.evaluate(() => ({ w: document.getElementById('canvas').width, h: document.getElementById('canvas').height,
                                               path: window.kernelworks.renderPath }));
    assert.equal(drawn.path, 'full');
    // Within a pixel: 412 x 2.625 is 1081.5.
    assert.ok(Math.abs(drawn.w - PHONE.width * PHONE.deviceScaleFactor) <= 1, `canvas ${drawn.w} wide`);
    assert.ok(Math.abs(drawn.h - PHONE.height * PHONE.deviceScaleFactor) <= 1, `canvas ${drawn.h} high`);
    // Renderer strings as browsers report them, and what ?render= asks for.
    const cases = [
      ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', '', 'light'],
      ['llvmpipe (LLVM 15.0.6, 256 bits)', '', 'light'],
      ['ANGLE (Microsoft, Microsoft Basic Render Driver Direct3D11 vs_5_0 ps_5_0, D3D11)', '', 'light'],
      ['ANGLE (Qualcomm, Adreno (TM) 730, OpenGL ES 3.2)', '', 'full'],
      ['Mali-G710 MC10', '', 'full'],
      ['Apple GPU', '', 'full'],
      ['', '', 'full'],
      ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', 'full', 'full'],
      ['ANGLE (Qualcomm, Adreno (TM) 730, OpenGL ES 3.2)', 'light', 'light'],
    ];
    const chosen = await full.evaluate(cs => cs.map(([r, q]) => {
      const p = window.kernelworks.renderPathFor(r, q);
      return { name: p.name, cheap: p.msaa === 0 && !p.highDpi && !p.shadows, rich: p.msaa === 4 && p.highDpi && p.shadows };
    }), cases);
    chosen.forEach((p, i) => {
      assert.equal(p.name, cases[i][2], `${cases[i][0]} with render=${cases[i][1]}`);
      assert.ok(p.name === 'light' ? p.cheap : p.rich, `${p.name} path of ${cases[i][0]}`);
    });
    await context.close();
  });

  await step('60 touch taps in 30 s drop pieces and earn money', async () => {
    assert.ok(inGame, 'the game never started');
    const before = await state(page);
    // Sent on the clock, not after each other's acknowledgement: a software-drawn page acknowledges a
    // touch only with its next frame.
    const cdp = await page.createCDPSession();
    const taps = [];
    for (let i = 0; i < 60; i++) {
      const point = { x: 206 + (i % 5) * 8, y: 470 + (i % 3) * 10 };
      taps.push(cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] }));
      taps.push(cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }));
      await sleep(500);
    }
    await Promise.all(taps);
    await sleep(3000); // the last pieces reach the goal
    const after = await state(page);
    const released = after.stages[0].pieces_released - before.stages[0].pieces_released;
    console.log(`  released ${released} pieces, money ${before.Money} -> ${after.Money}, ${after.frames - before.frames} frames`);
    // The machine also releases one a second by itself; the taps must add their own.
    const ms = after.frame_ms.slice().sort((a, b) => a - b);
    console.log(`  the game's own share of a frame over the last ${ms.length}: median ${ms[ms.length >> 1].toFixed(1)} ms, ` +
                `95th ${ms[Math.floor(ms.length * 0.95)].toFixed(1)} ms`);
    const seconds = after.time - before.time;
    assert.ok(released > seconds + 20, `only ${released} pieces in ${seconds.toFixed(1)} s of game time`);
    assert.ok(after.Money > before.Money + 20, `money ${before.Money} -> ${after.Money}`);
    await page.screenshot({ path: path.join(outDir, 'phone-game.png') });
  });
  await context.close();

  const seeded = await fresh();
  const save = { GameData: { Max_Stage_Level: 0, Stage_Level: 0, Popcorn_Level: [0, 0, 0, 0, 0, 0],
                             Income_Level: [0, 0, 0, 0, 0, 0], Object_Level: [0, 0, 0, 0, 0, 0], Money: 1000, Legacy_Taken: [] } };
  const shop = await openPage(seeded, PHONE, { seed: 1, save });
  let bought;
  await step('from a seeded save with money enough, a touch on its button buys an upgrade', async () => {
    const s = await until(shop, 'the seeded game', inPlay, 90);
    assert.ok(s.Money >= 1000, `the seeded save's money did not arrive: ${s.Money}`);
    assert.equal(s.stages[0].popcorn_level, 0);
    // A finger's press on "添加爆米花", bottom left: down, held a moment, up. A page drawn in software can
    // drop a press in a long frame; a player presses again, and so does this, three times at most.
    const cdp = await shop.createCDPSession();
    for (let press = 1; press <= 3 && !bought; press++) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 70, y: 845 }] });
      await sleep(150);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      bought = await until(shop, 'the popcorn upgrade', s => s.stages[0].popcorn_level >= 1, 8).catch(() => null);
      if (bought) console.log(`  bought with press ${press}`);
    }
    assert.ok(bought, 'three presses bought nothing');
    assert.equal(bought.stages[0].popcorn_level, 1, 'one press bought more than one level');
  });
  await step('a reload brings the money back', async () => {
    assert.ok(bought, 'nothing was bought');
    await shop.evaluate(() => window.kernelworks.writeBack());
    await sleep(2500);
    const kept = await state(shop);
    await shop.reload();
    const back = await until(shop, 'the game after the reload', inPlay, 90);
    assert.equal(back.stages[0].popcorn_level, 1);
    // The purchase saved at once and the rest is saved every 10 s: the reload finds the seeded money less
    // the price at least (nothing reset, nothing paid twice), and no more than the page had plus the few
    // seconds of income before this read. The price is the first stage's, as its template sets it.
    const stage0 = await readFile(new URL('../../assets/Resources/Prefab/Stage/Stage_0.json', import.meta.url), 'utf8');
    const price = Number(/"Popcorn_Upgrade_Base_Price":\s*([0-9.eE+-]+)/.exec(stage0)[1]);
    assert.ok(back.Money >= 1000 - price - 1 && back.Money <= kept.Money + 200,
              `money at the purchase ${bought.Money}, before the reload ${kept.Money}, after it ${back.Money}`);
  });
  await seeded.close();

  await step('the game after 20 s looks like the desktop build\'s run of the same seed: HUD places and colours', async () => {
    const dir = outDir;
    const desktopShot = path.join(dir, 'desktop-20s.png');
    const run = promisify(execFile)('xvfb-run', ['-a', desktop, '--headless', '--seed', '1', '--seconds', '20',
      '--data-dir', path.join(dir, 'desktop-data'), '--screenshot', desktopShot], { timeout: 240000 });
    const context = await fresh();
    const same = await openPage(context, { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true }, { seed: 1 });
    await until(same, '20 s of game', s => s.scene === 'Game' && s.time >= 20, 150);
    const webShot = path.join(dir, 'web-20s.png');
    await same.screenshot({ path: webShot });
    await run;
    const images = [await readFile(webShot), await readFile(desktopShot)].map(b => 'data:image/png;base64,' + b.toString('base64'));
    // Mean colour of each 45 x 48 cell, compared in the browser, which decodes PNGs itself.
    const cells = await same.evaluate(async sources => {
      const load = src => new Promise((ok, fail) => { const i = new Image(); i.onload = () => ok(i); i.onerror = fail; i.src = src; });
      const means = img => {
        const c = document.createElement('canvas'); c.width = 540; c.height = 960;
        const g = c.getContext('2d'); g.drawImage(img, 0, 0, 540, 960);
        const px = g.getImageData(0, 0, 540, 960).data, out = [];
        for (let cy = 0; cy < 20; cy++) for (let cx = 0; cx < 12; cx++) {
          const m = [0, 0, 0];
          for (let y = cy * 48; y < cy * 48 + 48; y++) for (let x = cx * 45; x < cx * 45 + 45; x++)
            for (let k = 0; k < 3; k++) m[k] += px[(y * 540 + x) * 4 + k] / (45 * 48);
          out.push({ row: cy, m });
        }
        return out;
      };
      const [a, b] = (await Promise.all(sources.map(load))).map(means);
      return a.map((cell, i) => ({ row: cell.row, diff: Math.max(...cell.m.map((v, k) => Math.abs(v - b[i].m[k]))) }));
    }, images);
    await context.close();
    // The HUD: the money bar and stage row at the top, the upgrade buttons at the bottom.
    const hud = cells.filter(c => c.row < 3 || c.row >= 16);
    const agree = hud.filter(c => c.diff < 24).length;
    const all = cells.filter(c => c.diff < 24).length;
    console.log(`  HUD cells agreeing ${agree}/${hud.length}, whole picture ${all}/${cells.length}`);
    assert.ok(agree >= 0.9 * hud.length, `only ${agree} of ${hud.length} HUD cells agree`);
  });
} finally {
  await browser.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
