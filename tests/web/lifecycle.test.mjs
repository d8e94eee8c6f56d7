// The page's storage and life in a real browser: what is stored survives damage, refusals, a second tab
// and a closed tab; sound starts with the first touch; links open in a new tab only when the game's rules
// allow them. Run by tests/web/run.sh after game.test.mjs; the argument is the page's address.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { inPlay, state, until } from './hook.mjs';

const [url] = process.argv.slice(2);
const PHONE = { width: 412, height: 915, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const SAVE = '/data/GameSave.json';
const sleep = ms => new Promise(r => setTimeout(r, ms));
let failed = 0, passed = 0;

// Each step has a browser context of its own (its own storage), closed however the step ends.
async function step(name, body) {
  if (process.env.KW_STEP && !new RegExp(process.env.KW_STEP).test(name)) return; // one step, while working on it
  const t0 = Date.now();
  const context = await browser.createBrowserContext();
  try {
    await body(context);
    passed++;
    console.log(`ok - ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`not ok - ${name}\n  ${String(e.stack || e).split('\n').join('\n  ')}`);
  } finally {
    await context.close().catch(() => {});
  }
}

const ARGS = [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
              '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
const launch = userDataDir => puppeteer.launch({
  executablePath: process.env.KW_CHROMIUM || '/usr/bin/chromium', headless: 'new', args: ARGS, userDataDir,
});

const storage = page => page.evaluate(() => window.kernelworks.storage());
async function written(page, after, seconds = 15) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await storage(page);
    if (s && s.commits > after) return s;
    if (Date.now() > end) throw new Error(`no write-back within ${seconds} s: ${JSON.stringify(s)}`);
    await sleep(200);
  }
}

// The game's page with its log lines kept; `before` runs in the page before any of its scripts.
async function game(context, { save, before, query = '' } = {}) {
  const page = await context.newPage();
  await page.emulate({ viewport: PHONE, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) Mobile Safari/537.36' });
  page.log = [];
  page.on('console', m => page.log.push(m.text()));
  page.on('pageerror', e => console.log(`  page error: ${e.message}`));
  if (save) await page.evaluateOnNewDocument(s => { window.kernelworksTest = { save: s }; }, save);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url + query);
  return page;
}
const errors = page => page.log.filter(t => t.startsWith('[error]'));

// The stored folder as the browser holds it, read from any page of the site: path -> [time, bytes, text].
async function stored(page) {
  return page.evaluate(() => new Promise((ok, fail) => {
    const req = indexedDB.open('/data');
    req.onerror = () => fail(String(req.error));
    req.onsuccess = () => {
      const db = req.result, out = {};
      const tx = db.transaction('FILE_DATA');
      tx.objectStore('FILE_DATA').openCursor().onsuccess = e => {
        const c = e.target.result;
        if (!c) return;
        const v = c.value;
        if (!String(c.key).startsWith('/data/')) return c.continue(); // the storage's own marks
        out[c.key] = [v.timestamp.getTime(), v.contents ? v.contents.length : -1,
                      v.contents && v.contents.length < 4096 ? new TextDecoder().decode(v.contents) : null];
        c.continue();
      };
      tx.oncomplete = () => { db.close(); ok(out); };
    };
  }));
}
async function storeFile(page, file, text) {
  await page.evaluate((file, text) => new Promise((ok, fail) => {
    const req = indexedDB.open('/data');
    req.onsuccess = () => {
      const db = req.result, tx = db.transaction('FILE_DATA', 'readwrite'), st = tx.objectStore('FILE_DATA');
      st.get(file).onsuccess = e => st.put({ ...e.target.result, contents: new TextEncoder().encode(text) }, file);
      tx.oncomplete = () => { db.close(); ok(); };
      tx.onabort = () => fail(String(tx.error));
    };
  }), file, text);
}
const savedRecord = files => JSON.parse(files[SAVE][2]).GameData;
// A page of the site that is not the game, to look at the storage; the game's tab stays in front (a
// tab behind gets no frames, and so no touches).
async function sitePage(context, front) {
  const page = await context.newPage();
  await page.goto(url + 'storage-check');
  if (front) await front.bringToFront();
  return page;
}

async function press(page, x, y) {
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await sleep(150);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}
// "添加爆米花" at the bottom left; a page drawn in software may drop a press, so up to three.
async function buyPopcorn(page) {
  for (let n = 1; n <= 3; n++) {
    await press(page, 70, 845);
    const s = await until(page, 'the popcorn upgrade', s => s.stages[0].popcorn_level >= 1, 8).catch(() => null);
    if (s) return s;
  }
  throw new Error('three presses bought nothing');
}
async function tapFor(page, seconds) {
  const cdp = await page.createCDPSession();
  for (let i = 0; i < seconds * 4; i++) {
    cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 206, y: 470 }] }).catch(() => {});
    cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }).catch(() => {});
    await sleep(250);
  }
  await cdp.detach().catch(() => {});
}

// Taps until the game has earned since its start-up save, so that a save lost at a close shows.
async function earn(page) {
  const start = await state(page);
  await tapFor(page, 2);
  return until(page, 'earnings', s => s.Money > start.Money, 20);
}

const seeded = { GameData: { Max_Stage_Level: 0, Stage_Level: 0, Popcorn_Level: [0, 0, 0, 0, 0, 0],
                             Income_Level: [0, 0, 0, 0, 0, 0], Object_Level: [0, 0, 0, 0, 0, 0], Money: 1000,
                             Legacy_Taken: [] } };

const browser = await launch();
try {
  await step('a damaged stored save is kept aside and its backup loads, with one error naming it', async context => {
    const first = await game(context, { save: seeded });
    await until(first, 'the seeded game', inPlay, 90);
    // The start-up saves leave the seeded money in the save and in its backup.
    const site = await sitePage(context);
    for (let n = 0; !(await stored(site))[SAVE + '.bak']; n++) {
      assert.ok(n < 60, 'no backup was stored');
      await sleep(250);
    }
    await first.close();
    const torn = '{"GameData": {"Max_Stage_Level": 0, "Money": 10';
    await storeFile(site, SAVE, torn);
    const again = await game(context);
    const s = await until(again, 'the game from the backup', inPlay, 90);
    assert.ok(s.Money >= 1000, `the backup's money did not come back: ${s.Money}`);
    const errs = errors(again);
    assert.equal(errs.length, 1, `errors: ${JSON.stringify(errs)}`);
    assert.match(errs[0], /'\/data\/GameSave\.json' is unusable: .*kept it aside as '\/data\/GameSave\.json\.corrupt-.*loaded the backup/);
    // The damaged file is stored aside, as it was, once the page writes back.
    await again.evaluate(() => window.kernelworks.writeBack());
    await sleep(500);
    const files = await stored(site);
    const aside = Object.keys(files).filter(f => f.startsWith(SAVE + '.corrupt-'));
    assert.equal(aside.length, 1, `stored: ${Object.keys(files)}`);
    assert.equal(files[aside[0]][2], torn);
    assert.ok(savedRecord(files).Money >= 1000);
  });

  await step('a closed browser keeps the save; a full storage and a refused one give one error each, the game plays on and nothing stored is lost', async context => {
    // A closed browser keeps what was earned up to the close; coming back with the phone's storage full,
    // every write-back is refused. (The browser checks the quota only every half minute once a page has
    // written, so the full storage is met by the restarted browser.)
    const profile = await mkdtemp(path.join(os.tmpdir(), 'kw-profile-'));
    let other;
    try {
      other = await launch(profile);
      const visit = await game(other.defaultBrowserContext(), { save: seeded });
      await until(visit, 'the seeded game', inPlay, 90);
      const atClose = await earn(visit);
      await visit.close();
      await other.close();
      other = await launch(profile);
      const site = await sitePage(other.defaultBrowserContext());
      const cdp = await site.createCDPSession();
      const origin = new URL(url).origin;
      await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
      const held = await stored(site);
      const page = await game(other.defaultBrowserContext());
      const loaded = await until(page, 'the game on a full storage', inPlay, 90);
      assert.ok(loaded.Money >= atClose.Money, `money ${atClose.Money} when the browser closed, ${loaded.Money} after`);
      const bought = await buyPopcorn(page);
      await page.evaluate(() => window.kernelworks.writeBack(true));
      await tapFor(page, 1);
      await page.evaluate(() => window.kernelworks.writeBack(true));
      await sleep(1000);
      const refusals = await storage(page);
      assert.equal(refusals.commits, 0, 'a write-back got through the full storage');
      assert.ok(refusals.failures >= 3, `refusals: ${JSON.stringify(refusals)}`);
      const errs = errors(page);
      assert.equal(errs.length, 1, `errors: ${JSON.stringify(errs)}`);
      assert.match(errs[0], /cannot save in the folder '\/data': the browser's storage refused it \(QuotaExceededError.*plays on/);
      const playing = await until(page, 'play after the refusals', s => s.time > bought.time + 2, 30);
      assert.equal(playing.stages[0].popcorn_level, 1);
      assert.deepEqual(await stored(site), held, 'a refused write-back changed the stored folder');
      // Room again: the next write-back stores the purchase, and the game says once that it works again.
      await cdp.send('Storage.overrideQuotaForOrigin', { origin });
      await page.evaluate(() => window.kernelworks.writeBack());
      await written(page, 0);
      assert.equal(page.log.filter(t => /storage works again after \d+ refused writes/.test(t)).length, 1);
      assert.equal(savedRecord(await stored(site)).Popcorn_Level[0], 1);
    } finally {
      if (other) await other.close();
      await rm(profile, { recursive: true, force: true });
    }

    // Storage refused at the start (private browsing), then allowed: the page must not put its fresh
    // folder over the progress it could not read.
    const first = await game(context, { save: seeded });
    await until(first, 'the seeded game', inPlay, 90);
    await written(first, 0);
    const site = await sitePage(context);
    await first.close();
    await sleep(1000); // the closing page's last write-back
    const held = await stored(site);
    const refusing = await game(context, {
      before: () => {
        const open = IDBFactory.prototype.open;
        let refused = false;
        IDBFactory.prototype.open = function (...args) {
          if (!refused) { refused = true; throw new DOMException('The operation is insecure.', 'SecurityError'); }
          return open.apply(this, args);
        };
      },
    });
    const fresh = await until(refusing, 'the game without its storage', inPlay, 90);
    assert.ok(fresh.Money < 1000, `money ${fresh.Money} from a storage that could not be read`);
    await tapFor(refusing, 2);
    await refusing.evaluate(() => window.kernelworks.writeBack(true));
    await until(refusing, 'some play', s => s.time > fresh.time + 3, 60);
    const refusedErrors = errors(refusing);
    assert.equal(refusedErrors.length, 1, `errors: ${JSON.stringify(refusedErrors)}`);
    assert.match(refusedErrors[0], /cannot read the folder '\/data' from the browser's storage \(SecurityError.*nothing is saved this visit/);
    assert.deepEqual(await stored(site), held, 'the stored folder changed');
  });

  await step('two tabs: a tab in the background never writes over a newer one, and each write-back is one tab\'s whole folder', async context => {
    const a = await game(context, { save: seeded });
    await until(a, 'the first tab', inPlay, 90);
    await written(a, 0);
    const b = await game(context);
    await until(b, 'the second tab', inPlay, 90);
    await b.bringToFront();
    assert.equal(await a.evaluate(() => document.visibilityState), 'hidden');
    await sleep(500);
    const aHidden = await storage(a);
    await buyPopcorn(b);
    await written(b, 0);
    // Both write the whole folder at the same moment, again and again: the stored folder is always
    // exactly what one of them stored, never files of both.
    for (let round = 0; round < 8; round++) {
      await Promise.all([a.evaluate(() => window.kernelworks.writeBack(true)), b.evaluate(() => window.kernelworks.writeBack(true))]);
      await sleep(300);
      const folder = JSON.stringify(Object.fromEntries(Object.entries(await stored(a)).map(([k, v]) => [k, [v[0], v[1]]])));
      const commits = [...(await storage(a)).committed, ...(await storage(b)).committed].map(c => JSON.stringify(c));
      assert.ok(commits.includes(folder), `round ${round}: the stored folder ${folder} is none of the tabs' ${commits.join(' ')}`);
    }
    // The tab in front plays on and saves (the forced rounds may have ended on the tab behind, whose whole
    // folder then stands, as the later writer's); the one behind has nothing new, writes nothing, and closing
    // it writes nothing either.
    await b.evaluate(() => window.kernelworks.writeBack(true));
    await sleep(6000); // a timed write-back in each tab
    const aAfter = await storage(a);
    assert.equal(aAfter.commits, aHidden.commits + 8, 'the background tab wrote on its own');
    await a.close();
    await b.close();
    await sleep(1000);
    const c = await game(context);
    const s = await until(c, 'a third tab', inPlay, 90);
    assert.equal(s.stages[0].popcorn_level, 1, 'the purchase of the newer tab was lost');
  });

  await step('a save survives a closed tab with what was earned up to the close', async context => {
    const page = await game(context, { save: seeded });
    await until(page, 'the seeded game', inPlay, 90);
    const atClose = await earn(page);
    await page.close();
    const back = await until(await game(context), 'the game after the closed tab', inPlay, 90);
    assert.ok(back.Money >= atClose.Money, `money ${atClose.Money} at the close, ${back.Money} after`);
  });

  await step('sound starts at the first touch and is heard', async context => {
    // A phone's browser keeps a page's audio suspended until a touch; headless Chromium does not, so the
    // page gets a context that starts suspended, and every node played to the speakers is also measured.
    const page = await game(context, {
      query: '?scene=1',
      before: () => {
        const Real = window.AudioContext;
        window.AudioContext = window.webkitAudioContext = class extends Real {
          constructor(...args) {
            super(...args);
            this.suspend();
            window.kwMeter = this.createAnalyser();
            window.kwMeter.fftSize = 2048;
          }
        };
        const connect = AudioNode.prototype.connect;
        AudioNode.prototype.connect = function (target, ...rest) {
          if (target instanceof AudioDestinationNode && window.kwMeter && this !== window.kwMeter) connect.call(this, window.kwMeter);
          return connect.call(this, target, ...rest);
        };
      },
    });
    await until(page, 'the game', inPlay, 90);
    const loudness = () => page.evaluate(async () => {
      const ctx = window.Module.SDL2 && window.Module.SDL2.audioContext;
      let peak = 0;
      const data = new Float32Array(2048);
      for (let i = 0; i < 20; i++) {
        window.kwMeter.getFloatTimeDomainData(data);
        for (const v of data) peak = Math.max(peak, Math.abs(v));
        await new Promise(r => setTimeout(r, 50));
      }
      return { state: ctx ? ctx.state : 'none', peak };
    });
    const silent = await loudness();
    assert.equal(silent.state, 'suspended');
    assert.equal(silent.peak, 0);
    await tapFor(page, 2);
    let heard;
    for (let n = 0; n < 10 && !(heard && heard.peak > 0.01); n++) heard = await loudness();
    console.log(`  before the touch ${silent.state}, peak ${silent.peak}; after it ${heard.state}, peak ${heard.peak.toFixed(3)}`);
    assert.equal(heard.state, 'running');
    assert.ok(heard.peak > 0.01, `nothing heard: peak ${heard.peak}`);
  });

  await step('the store link opens in a new tab, and links the game refuses open nothing', async context => {
    const page = await game(context, { query: '?scene=1' });
    await until(page, 'the game', inPlay, 90);
    const tabs = [];
    context.on('targetcreated', t => tabs.push(t));
    const list = JSON.parse(await readFile(new URL('../../assets/Resources/VideoList.json', import.meta.url), 'utf8')).list;
    const stores = list.map(e => e.androidUrl);
    // A finger on the cross-promotion clip at the bottom left.
    await press(page, 47, 715);
    const tab = await context.waitForTarget(t => stores.includes(t.url()), { timeout: 15000 });
    console.log(`  the clip opened ${tab.url()}`);
    const refused = ['javascript:alert(1)', 'data:text/html,hi', 'file:///etc/passwd', 'intent://x#Intent;end',
                     'https://play.google.com@evil.example/', 'https://play.google.com/\tx',
                     'https://play.google.com/' + 'a'.repeat(2100), 'https://'];
    for (const link of refused)
      assert.equal(await page.evaluate(l => window.kernelworks.openUrl(l), link), false, link);
    assert.equal(page.log.filter(t => /refused to open a URL/.test(t)).length, refused.length);
    // An opened tab is told as opened.
    assert.equal(await page.evaluate(l => window.kernelworks.openUrl(l), stores[0]), true);
    await context.waitForTarget(t => t !== tab && t.url() === stores[0], { timeout: 15000 });
    await sleep(500);
    assert.deepEqual(tabs.map(t => t.type()), ['page', 'page'], `tabs: ${tabs.map(t => t.url())}`);
  });
} finally {
  await browser.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
