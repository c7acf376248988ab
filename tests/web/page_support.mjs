// What the page's Chromium tests share: a page opened and waited for until its renders are
// done, Save PNG's file, the command box's tesselon-render lines run as they are, and typing.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { decodePng, run, settings } from '../../harness/web/support.mjs';

// A page at url, ready and with its first picture on screen. Unless a message is expected the
// page must say nothing; errors thrown in the page are kept in page.errors.
export async function openPage(browser, url, { viewport = null, message = null } = {}) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  page.consoleMessages = [];
  page.on('console', (entry) => page.consoleMessages.push(entry.text()));
  await page.goto(url);
  // Three minutes: under 30 busy loops on two cores the page was not ready after one.
  await page.waitForFunction(() => document.body.dataset.ready === 'yes' || document.getElementById('message').className === 'error',
    { timeout: 180000 });
  await settled(page, 0);
  const said = await page.$eval('#message', (e) => e.textContent);
  if (message) assert.match(said, message);
  else assert.equal(said, '');
  return page;
}

export async function rendersSoFar(page) {
  return page.evaluate(() => Number(document.body.dataset.renders || 0));
}

// Waits until a render after `since` is on screen and nothing more is on its way or scheduled.
export async function settled(page, since) {
  await page.waitForFunction((n) => Number(document.body.dataset.renders || 0) > n && document.body.dataset.pending === 'no' &&
    document.body.dataset.scheduled !== 'yes', { timeout: 120000 }, since);
}

export async function quality(page) {
  return page.evaluate(() => document.body.dataset.quality);
}

// Clicks Save PNG and decodes the file the browser writes (tesselon.png, or tesselon-input.png
// while Before is shown).
let downloads = 0;
export async function savedPng(page, folder, name = 'tesselon.png') {
  const into = join(folder, `download-${++downloads}`);
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: into });
  await page.click('#save');
  const file = join(into, name);
  // Until the browser has written the whole file; only a download that never ends takes the two minutes.
  const deadline = Date.now() + 120000;
  while (!(existsSync(file) && !readdirSync(into).some((f) => f.endsWith('.crdownload'))) && Date.now() < deadline) {
    await new Promise((done) => setTimeout(done, 100));
  }
  await session.detach();
  return { ...decodePng(file), file };
}

export function rendererPath() {
  return { ...process.env, PATH: `${dirname(settings.renderer)}:${process.env.PATH}`, FREI0R_PATH: settings.frei0rFolder };
}

// The command box's mkdir and tesselon-render lines (or all of its lines), run as they are in
// cwd; the picture they write to out/NAME, decoded.
export async function commandBoxRender(page, cwd, output = 'tesselon.png', { all = false } = {}) {
  const commands = await page.$eval('#commands', (e) => e.value);
  const lines = commands.split('\n').filter((line) => all || /^(mkdir|tesselon-render) /.test(line));
  mkdirSync(cwd, { recursive: true });
  await run('bash', ['-euo', 'pipefail', '-c', lines.join('\n')], { cwd, env: rendererPath() });
  return { ...decodePng(join(cwd, 'out', output)), commands };
}

export async function typeValue(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.type(text);
  await page.keyboard.press('Tab');
}

export async function message(page) {
  return page.$eval('#message', (e) => e.textContent);
}
