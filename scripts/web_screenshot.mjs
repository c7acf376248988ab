// A screenshot of the page for the documentation: the page from a static server on the
// loopback in headless Chromium, at the values given, on a screen of the size given, written
// as a PNG or (for OUTPUT.jpg) a JPEG.
// Usage: node --no-experimental-fetch scripts/web_screenshot.mjs BUILD_FOLDER OUTPUT [QUERY] [WIDTHxHEIGHT]
import { join, resolve } from 'node:path';

const build = resolve(process.argv[2] ?? 'build/release');
const output = resolve(process.argv[3] ?? 'out/web-page.png');
const query = process.argv[4] ?? 'horizontal-scale=80&vertical-scale=80&tile-size=12&rotation=30';
const [width, height] = (process.argv[5] ?? '1400x900').split('x').map(Number);
process.env.TESSELON_RENDER ??= join(build, 'bin', 'tesselon-render');
process.env.TESSELON_WEB_PAGE ??= resolve(build, '..', 'web', 'page');
process.env.TESSELON_FREI0R_FOLDER ??= join(build, 'frei0r');
process.chdir(join(build, 'tests', 'web'));  // where npm ci put puppeteer-core
const { launchChromium, serve, settings } = await import(new URL('../tests/web/support.mjs', import.meta.url).href);

const chromium = await launchChromium();
const server = await serve(settings.page, false);
try {
  const page = await chromium.browser.newPage();
  await page.setViewport({ width, height, ...(width < 600 ? { isMobile: true, hasTouch: true } : {}) });
  await page.goto(`${server.url}?${query}`);
  await page.waitForFunction(() => document.body.dataset.ready === 'yes' && document.body.dataset.pending === 'no',
    { timeout: 120000 });
  await page.screenshot({ path: output, ...(output.endsWith('.jpg') ? { type: 'jpeg', quality: 82 } : {}) });
  console.log(output);
} finally {
  await server.close();
  await chromium.close();
}
