// The page's picture after every kind of input, in the real Chromium with real key presses and
// mouse events: it ends on the chosen quality, and Save PNG writes exactly what the command
// box's tesselon-render line renders. The address's bounds: names it does not know and values
// it cannot read are named, threads are held to the processors the browser reports, and a
// picture of valid values is on screen whatever the address asked.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync } from 'node:fs';
import { basename, join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { firstDifference, launchChromium, renderWithRenderer, run, scratchFolder, serve, settings } from '../../harness/web/support.mjs';
import {
  commandBoxRender, message, openPage as openPageIn, quality, rendersSoFar, savedPng as savedPngIn, settled, typeValue,
} from './page_support.mjs';

let folder;
let chromium;
let server;
let isolatedServer;
before(async () => {
  folder = scratchFolder('page-inputs');
  chromium = await launchChromium();
  server = await serve(settings.page, false);
  isolatedServer = await serve(settings.page, true);
});
after(async () => {
  await server.close();
  await isolatedServer.close();
  await chromium.close();
  folder.remove();
});

const openPage = (url, options) => openPageIn(chromium.browser, url, options);
const savedPng = (page, name) => savedPngIn(page, folder.path, name);

async function opaquePicture(name, size) {
  const file = join(folder.path, name);
  await run('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', `testsrc2=size=${size}`, '-frames:v', '1', '-pix_fmt', 'rgba', file]);
  return file;
}

// The saved picture against the command box's own render of it, run in a folder of its own
// that holds the picture (under its own name, which the command box gives).
async function expectSavedAsCommandBox(page, name, picture = null) {
  const saved = await savedPng(page);
  const cwd = join(folder.path, name);
  mkdirSync(cwd, { recursive: true });
  if (picture) copyFileSync(picture, join(cwd, basename(picture)));
  const rendered = await commandBoxRender(page, cwd);
  assert.equal(firstDifference(saved.rgba, rendered.rgba), null, `${name}: saved against\n${rendered.commands}`);
}

async function sliderBox(page, id) {
  return (await page.$(`#${id}-slider`)).boundingBox();
}

// Each input, then the picture that must follow: the chosen quality (Draft unchecked: high).
const inputs = [
  ['an arrow key on a focused slider', async (page) => {
    await page.focus('#rotation-slider');
    await page.keyboard.press('ArrowRight');
  }],
  ['PageUp on a focused slider', async (page) => {
    await page.focus('#tile-size-slider');
    await page.keyboard.press('PageUp');
  }],
  ['a quick click on a slider\'s track, press and release back to back', async (page) => {
    const box = await sliderBox(page, 'horizontal-scale');
    await page.mouse.click(box.x + box.width * 0.7, box.y + box.height / 2);
  }],
  ['a drag with a pause before the release', async (page) => {
    const box = await sliderBox(page, 'vertical-scale');
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width * 0.9, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.6, y, { steps: 5 });
    await new Promise((done) => setTimeout(done, 500));
    await page.mouse.up();
  }],
  ['a typed value', (page) => typeValue(page, '#rotation-number', '33.3')],
  ['a checkbox toggled with the space bar', async (page) => {
    await page.focus('#cut-tiles');
    await page.keyboard.press('Space');
  }],
  ['a typed pixel aspect', (page) => typeValue(page, '#pixel-aspect', '16/15')],
];

describe('every kind of input ends on the chosen quality, saved as the command box renders it', () => {
  test('keys, track clicks, drags, typed values and checkboxes', async () => {
    const page = await openPage(`${server.url}?horizontal-scale=90&vertical-scale=110&rotation=20`);
    for (const [name, act] of inputs) {
      const since = await rendersSoFar(page);
      await act(page);
      await settled(page, since);
      assert.equal(await quality(page), 'high', name);
      assert.equal(await page.$eval('#save', (e) => e.disabled), false, name);
      await expectSavedAsCommandBox(page, name.replace(/\W+/g, '-'));
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('address values, and new pictures after an invalid field', async () => {
    const page = await openPage(`${server.url}?tile-size=14&rotation=-25&cut-tiles=0`);
    await expectSavedAsCommandBox(page, 'address');
    // An invalid field stands at its last valid value; the new picture is rendered with it,
    // and the command box and the saved picture describe the new picture.
    await typeValue(page, '#tile-size-number', '500');
    const picture = await opaquePicture('new picture.png', '500x300');
    const since = await rendersSoFar(page);
    await (await page.$('#file')).uploadFile(picture);
    await settled(page, since);
    assert.match(await message(page), /Tile Size must be a number from 1 to 200; "500" is not\. The picture shows Tile Size at 14 \(its last valid value\)/);
    assert.match(await page.$eval('#timing', (e) => e.textContent), /500 × 300/);
    const saved = await savedPng(page);
    const expected = await renderWithRenderer(folder.path, 'new-picture', ['--tile-size', '14', '--rotation', '-25', '--no-cut-tiles'], picture);
    assert.equal(firstDifference(saved.rgba, expected.rgba), null);
    await expectSavedAsCommandBox(page, 'after-invalid', picture);
    // The same file chosen again is read again: here it has changed in between.
    await run('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=size=500x300', '-vf', 'negate', '-frames:v', '1',
      '-pix_fmt', 'rgba', picture]);
    await typeValue(page, '#tile-size-number', '14');
    const again = await rendersSoFar(page);
    await (await page.$('#file')).uploadFile(picture);
    await settled(page, again);
    const reloaded = await savedPng(page);
    const expectedReloaded = await renderWithRenderer(folder.path, 'reloaded', ['--tile-size', '14', '--rotation', '-25', '--no-cut-tiles'], picture);
    assert.equal(firstDifference(reloaded.rgba, expectedReloaded.rgba), null, 'the file chosen a second time');
    await page.close();
  });
});

describe('what the address may ask for', () => {
  let defaults;
  before(async () => {
    defaults = await renderWithRenderer(folder.path, 'defaults', []);
  });

  // Each address at first load: the message names what was not taken, and the picture is the
  // defaults' (every value asked for here is one the page cannot take).
  const cases = [
    ['rotation=abc', /The address's rotation=abc is not a number; Rotation is left at 0\./],
    ['tile-size=-5', /Tile Size must be a number from 1 to 200; "-5" is not\. The picture shows Tile Size at 10 \(its default\)/],
    ['horizontal-scale=1e9', /Horizontal Scale must be a number from -2000 to 2000; "1e9" is not\. The picture shows Horizontal Scale at 100 \(its default\)/],
    ['pixel-aspect=0/0', /Pixel Aspect must be a ratio N\/D .*"0\/0" is not\. The picture shows Pixel Aspect at 1\/1 \(its default\)/],
    ['draft=yes&colour=red&rotaton=5', /draft=yes is not 0 or 1.*does not know: colour, rotaton/],
    ['threads=0', /threads=0 is not a whole number of at least 1/],
  ];
  for (const [address, said] of cases) {
    test(`?${address}`, async () => {
      const page = await openPage(`${server.url}?${address}`, { message: said });
      assert.equal(await quality(page), 'high');
      const saved = await savedPng(page);
      assert.equal(firstDifference(saved.rgba, defaults.rgba), null);
      await expectSavedAsCommandBox(page, address.replace(/\W+/g, '-'));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('threads held to the processors the browser reports, with a note', async () => {
    const page = await openPage(`${isolatedServer.url}?threads=100000&rotation=10`, { message: /asks for 100000 threads; the page renders on \d+/ });
    const processors = await page.evaluate(() => navigator.hardwareConcurrency);
    const held = Math.min(processors, 16);
    assert.match(await message(page), new RegExp(`renders on ${held},`));
    assert.match(await page.$eval('#isolation', (e) => e.textContent), new RegExp(`isolated: ${held} thread`));
    await expectSavedAsCommandBox(page, 'threads');
    await page.close();
  });
});

describe('large pictures', () => {
  test('render in a worker with a progress display, and the memory goes back after them', async () => {
    const page = await openPage(`${server.url}?rotation=30&tile-size=20`);
    const large = await opaquePicture('large.png', '4096x4096');
    const small = await opaquePicture('small.png', '640x360');
    const since = await rendersSoFar(page);
    await (await page.$('#file')).uploadFile(large);
    // While it renders, the page's own thread answers and shows how far the render is.
    await page.waitForFunction(() => !document.getElementById('progress').hidden, { timeout: 60000 });
    assert.equal(await page.evaluate(() => document.body.dataset.pending), 'yes');
    assert.match(await page.$eval('#progress-text', (e) => e.textContent), /Rendering 4096 × 4096, high quality: \d+\.\d s/);
    await settled(page, since);
    assert.equal(await page.$eval('#progress', (e) => e.hidden), true);
    const largeMemory = await page.evaluate(() => Number(document.body.dataset.memory));
    const after = await rendersSoFar(page);
    await (await page.$('#file')).uploadFile(small);
    await settled(page, after);
    const smallMemory = await page.evaluate(() => Number(document.body.dataset.memory));
    assert.ok(smallMemory * 4 < largeMemory, `module memory ${largeMemory} bytes for 4096 × 4096, then ${smallMemory} for 640 × 360`);
    await expectSavedAsCommandBox(page, 'small-after-large', small);
    await page.close();
  });
});
