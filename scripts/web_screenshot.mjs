// A screenshot of the page for the documentation: the page from a static server on the
// loopback in headless Chromium, at the values given, on a screen of the size given, written
// as a PNG or (for OUTPUT.jpg) a JPEG.
// With a MOVIE, the page plays it: keys of Rotation at its first frame (the address's value) and
// last (90 degrees more), paused at frame 10.
// Usage: node --no-experimental-fetch scripts/web_screenshot.mjs BUILD_FOLDER OUTPUT [QUERY] [WIDTHxHEIGHT] [MOVIE]
import { join, resolve } from 'node:path';

const build = resolve(process.argv[2] ?? 'build/release');
const output = resolve(process.argv[3] ?? 'out/web-page.png');
const query = process.argv[4] ?? 'horizontal-scale=80&vertical-scale=80&tile-size=12&rotation=30';
const [width, height] = (process.argv[5] ?? '1400x900').split('x').map(Number);
const movie = process.argv[6] ? resolve(process.argv[6]) : null;
process.env.TESSELON_RENDER ??= join(build, 'bin', 'tesselon-render');
process.env.TESSELON_WEB_PAGE ??= join(build, 'web-module', 'page');
process.env.TESSELON_FREI0R_FOLDER ??= join(build, 'frei0r');
process.chdir(join(build, 'tests', 'web'));  // where npm ci put puppeteer-core
const { launchChromium, serve, settings } = await import(new URL('../harness/web/support.mjs', import.meta.url).href);

const chromium = await launchChromium();
const server = await serve(settings.page, false);
try {
  const page = await chromium.browser.newPage();
  await page.setViewport({ width, height, ...(width < 600 ? { isMobile: true, hasTouch: true } : {}) });
  await page.goto(`${server.url}?${query}`);
  await page.waitForFunction(() => document.body.dataset.ready === 'yes' && document.body.dataset.pending === 'no',
    { timeout: 120000 });
  if (movie) {
    const idleAt = (frame) => page.waitForFunction((f) => document.body.dataset.frame === f && document.body.dataset.pending === 'no',
      { timeout: 120000 }, String(frame));
    await (await page.$('#file')).uploadFile(movie);
    await idleAt(0);
    await page.select('#key-param', 'rotation');
    await page.click('#add-key');
    await page.focus('#frame');
    await page.keyboard.press('End');
    const last = await page.$eval('#frame', (e) => e.max);
    await idleAt(last);
    const rotation = await page.$eval('#rotation-number', (e) => Number(e.value));
    await page.click('#rotation-number', { clickCount: 3 });
    await page.keyboard.type(String(rotation + 90));
    await page.keyboard.press('Tab');
    await page.focus('#frame');
    await page.keyboard.press('Home');
    for (let i = 0; i < 10; i++) await page.keyboard.press('ArrowRight');
    await idleAt(10);
    await page.evaluate(() => document.activeElement.blur());
  }
  await page.screenshot({ path: output, ...(output.endsWith('.jpg') ? { type: 'jpeg', quality: 82 } : {}) });
  console.log(output);
} finally {
  await server.close();
  await chromium.close();
}
