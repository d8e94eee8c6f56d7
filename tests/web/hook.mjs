// Reading the page's test hook (window.kernelworks), shared by the browser tests.
const sleep = ms => new Promise(r => setTimeout(r, ms));

// The game scene with its first stage set up.
export const inPlay = s => s.scene === 'Game' && s.stages && s.stages.length > 0 && s.stages[0].made;
export const state = page => page.evaluate(() => window.kernelworks && window.kernelworks.state());

// The hook's state once test(state) holds; fails on the page's own error or after the given seconds.
export async function until(page, what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state(page);
    if (s && test(s)) return s;
    const error = await page.evaluate(() => window.kernelworksError || null);
    if (error) throw new Error(`the page says: ${error}`);
    if (Date.now() > end) throw new Error(`${what} not within ${seconds} s; last state ${JSON.stringify(s && { ...s, frame_ms: undefined })}`);
    await sleep(250);
  }
}
