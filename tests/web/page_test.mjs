// The page in the real Chromium, served from 127.0.0.1 (plain, and cross-origin isolated for
// the threaded module) and opened as a file: what it shows and saves is compared byte for byte
// with tesselon-render, its command lines are run, and bad pictures and values are refused with
// a message while the page keeps working.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { dirname } from 'node:path';

import {
  decodePng, firstDifference, launchChromium, renderWithRenderer, run, scratchFolder, serve, settings,
} from '../../harness/web/support.mjs';
import {
  message, openPage as openPageIn, rendersSoFar, savedPng as savedPngIn, settled, typeValue,
} from './page_support.mjs';

let folder;
let chromium;
before(async () => {
  folder = scratchFolder('page');
  chromium = await launchChromium();
});
after(async () => {
  await chromium.close();
  folder.remove();
});

const openPage = (url, options) => openPageIn(chromium.browser, url, options);
const savedPng = (page, name) => savedPngIn(page, folder.path, name);
const waitForFullRender = settled;

describe('the page from a plain static server (one thread)', () => {
  let server;
  before(async () => {
    server = await serve(settings.page, false);
  });
  after(() => server.close());

  test('opens on the built-in test pattern, saved as tesselon-render gives it, with the plug-in\'s ranges', async () => {
    const page = await openPage(server.url);
    assert.match(await page.$eval('#isolation', (e) => e.textContent), /one thread/);
    // The release's version, as the renderer gives it ("tesselon-render 2.2.0 (...)").
    const versionLine = (await run(settings.renderer, ['--version'])).stdout;
    assert.equal(await page.$eval('#version', (e) => e.textContent), `Version ${versionLine.split(' ')[1]}`);
    const saved = await savedPng(page);
    const expected = await renderWithRenderer(folder.path, 'defaults', []);
    assert.deepEqual([saved.width, saved.height], [1920, 1080]);
    assert.equal(firstDifference(saved.rgba, expected.rgba), null);
    // Each slider's and number field's range against the plug-in's own list.
    const { stdout } = await run(settings.renderer, ['--list-params']);
    const ranges = await page.evaluate(() => effectParams.map((p) => {
      const slider = document.getElementById(p.id + '-slider');
      const number = document.getElementById(p.id + '-number');
      return { id: p.id, slider: [Number(slider.min), Number(slider.max)], valid: [Number(number.min), Number(number.max)],
        value: Number(number.value) };
    }));
    for (const r of ranges) {
      const line = stdout.split('\n').find((l) => l.includes(`--${r.id} `));
      const valid = /valid ([-\d.]+) to ([-\d.]+)/.exec(line);
      assert.deepEqual(r.valid, [Number(valid[1]), Number(valid[2])], r.id);
      const slider = /slider ([-\d.]+) to ([-\d.]+),/.exec(line);
      if (slider) assert.deepEqual(r.slider, [Number(slider[1]), Number(slider[2])], r.id);
      assert.equal(r.value, Number(/default (\S+)/.exec(line)[1]), r.id);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a slider dragged with the mouse draws drafts, then the full render of its new value', async () => {
    const page = await openPage(`${server.url}?horizontal-scale=90&vertical-scale=110&rotation=20`);
    const before = await page.evaluate(() => document.getElementById('view').getContext('2d').getImageData(0, 0, 1920, 1080).data.join());
    await page.$eval('#tile-size-slider', (e) => e.scrollIntoView({ block: 'center' }));
    const box = await (await page.$('#tile-size-slider')).boundingBox();
    const y = box.y + box.height / 2;
    const since = await rendersSoFar(page);
    const at = (value) => box.x + 8 + ((value - 4) / 46) * (box.width - 16);
    // Every picture painted from here on is recorded with its quality, so that the check does not
    // depend on how long a draft takes on this machine.
    await page.evaluate(() => {
      window.paintedQualities = [];
      new MutationObserver(() => window.paintedQualities.push(document.body.dataset.quality))
        .observe(document.body, { attributes: true, attributeFilter: ['data-renders'] });
    });
    const seen = () => page.evaluate(() => `painted ${window.paintedQualities}, tile size ${document.getElementById('tile-size-number').value}`);
    await page.mouse.move(at(10), y);
    await page.mouse.down();
    for (let step = 1; step <= 6; step++) {
      await page.mouse.move(at(10 + step * 3), y, { steps: 2 });
      await new Promise((done) => setTimeout(done, 60));
    }
    // Still held: a draft must reach the screen, however long it takes here.
    await page.waitForFunction(() => window.paintedQualities.includes('draft'), { timeout: 60000 })
      .catch(async () => assert.fail(`no draft while the slider is held (${await seen()})`));
    await page.mouse.move(at(30), y, { steps: 2 });
    await page.mouse.up();
    await waitForFullRender(page, since);
    const qualities = await page.evaluate(() => window.paintedQualities);
    assert.equal(qualities.at(-1), 'high', await seen());
    const value = await page.$eval('#tile-size-number', (e) => e.value);
    assert.ok(Number(value) > 20, `tile size after the drag: ${value}`);
    const after = await page.evaluate(() => document.getElementById('view').getContext('2d').getImageData(0, 0, 1920, 1080).data.join());
    assert.notEqual(after, before, 'the picture on the page changed');
    const saved = await savedPng(page);
    const expected = await renderWithRenderer(folder.path, 'dragged',
      ['--horizontal-scale', '90', '--vertical-scale', '110', '--rotation', '20', '--tile-size', value]);
    assert.equal(firstDifference(saved.rgba, expected.rgba), null, `tile size ${value}`);
    await page.close();
  });

  test('the command box\'s lines, run as they are, render the saved picture with tesselon-render, ffmpeg and melt', async () => {
    // Values between the host's 16.16 steps, which each program must round to the same step.
    for (const [index, query] of ['horizontal-scale=120&vertical-scale=-110&tile-size=12.3456789&rotation=30.5',
      'horizontal-scale=100.000007&vertical-scale=33.33333&tile-size=10&rotation=-720.25&draft=1&cut-tiles=0'].entries()) {
      await expectCommandsRenderTheSavedPicture(`${server.url}?${query}`, `commands-${index}`);
    }
  });

  async function expectCommandsRenderTheSavedPicture(url, name) {
    const page = await openPage(url);
    const commands = await page.$eval('#commands', (e) => e.value);
    const saved = await savedPng(page);
    const scratch = join(folder.path, name);
    await run('mkdir', ['-p', scratch]);
    await run('bash', ['-euo', 'pipefail', '-c', commands], {
      cwd: scratch,
      env: { ...process.env, PATH: `${dirname(settings.renderer)}:${process.env.PATH}`, FREI0R_PATH: settings.frei0rFolder },
    });
    for (const output of ['tesselon.png', 'tesselon-ffmpeg.png', 'tesselon-melt.png']) {
      const rendered = decodePng(join(scratch, 'out', output));
      assert.equal(firstDifference(rendered.rgba, saved.rgba), null, `${output} from:\n${commands}`);
    }
    await page.close();
  }

  test('a picture chosen with the file picker renders as tesselon-render renders the file', async () => {
    const input = join(folder.path, 'clip frame.png');
    await run('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=size=642x362,format=rgba,crop=641:361:0:0', '-frames:v', '1',
      '-pix_fmt', 'rgba', input]);
    const page = await openPage(`${server.url}?rotation=45&draft=1`);
    const since = await rendersSoFar(page);
    await (await page.$('#file')).uploadFile(input);
    await settled(page, since);
    assert.match(await page.$eval('#picture-name', (e) => e.textContent), /clip frame\.png, 641 × 361/);
    assert.match(await page.$eval('#commands', (e) => e.value), /'clip frame\.png' -o out\/tesselon\.png/);
    const saved = await savedPng(page);
    const expected = await renderWithRenderer(folder.path, 'picked', ['--rotation', '45', '--quality', 'low'], input);
    assert.equal(firstDifference(saved.rgba, expected.rgba), null);
    await page.close();
  });

  test('a corrupt picture, a huge one and values out of range get a message, and the page keeps working', async () => {
    const page = await openPage(server.url);
    // A real PNG's header and first bytes, then noise where its pixels were.
    const corrupt = join(folder.path, 'corrupt.png');
    await run(settings.renderer, ['--depth', '8', '-o', join(folder.path, 'whole.png')]);
    const whole = readFileSync(join(folder.path, 'whole.png'));
    writeFileSync(corrupt, Buffer.concat([whole.subarray(0, 100), Buffer.alloc(5000, 0x5a)]));
    // A PNG header of 20000 x 20000 pixels: refused from its header, before any decoding.
    const huge = join(folder.path, 'huge.png');
    const header = Buffer.alloc(33);
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82]).copy(header);
    header.writeUInt32BE(20000, 16);
    header.writeUInt32BE(20000, 20);
    header.set([8, 6, 0, 0, 0], 24);
    writeFileSync(huge, header);
    const cases = [
      [async () => (await page.$('#file')).uploadFile(corrupt), /corrupt\.png could not be read as a picture/],
      [async () => (await page.$('#file')).uploadFile(huge), /huge\.png is 20000 × 20000 pixels; the page takes pictures of up to 64 megapixels/],
      [() => typeValue(page, '#tile-size-number', '500'), /Tile Size must be a number from 1 to 200; "500" is not/],
      [() => typeValue(page, '#tile-size-number', 'ten'), /Tile Size must be a number from 1 to 200/],
      [() => typeValue(page, '#horizontal-scale-number', '-2000.5'), /Horizontal Scale must be a number from -2000 to 2000/],
      [() => typeValue(page, '#pixel-aspect', '0/3'), /Pixel Aspect must be a ratio N\/D of positive whole numbers/],
    ];
    for (const [act, expected] of cases) {
      await act();
      await page.waitForFunction(() => document.getElementById('message').className === 'error', { timeout: 30000 });
      assert.match(await message(page), expected);
      // Put right again: the field (or the picture) the case spoilt.
      await typeValue(page, '#tile-size-number', '10');
      await typeValue(page, '#horizontal-scale-number', '100');
      await typeValue(page, '#pixel-aspect', '1/1');
    }
    // The page still renders, and the pattern it kept, as the renderer does.
    const since = await rendersSoFar(page);
    await typeValue(page, '#rotation-number', '15');
    await waitForFullRender(page, since);
    assert.equal(await message(page), '');
    assert.match(await page.$eval('#picture-name', (e) => e.textContent), /Built-in test pattern/);
    const saved = await savedPng(page);
    const expected = await renderWithRenderer(folder.path, 'after-errors', ['--rotation', '15']);
    assert.equal(firstDifference(saved.rgba, expected.rgba), null);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('the page from a cross-origin isolated server (threads)', () => {
  let server;
  before(async () => {
    server = await serve(settings.page, true);
  });
  after(() => server.close());

  test('renders on a pool of threads with the renderer\'s bytes, and on one thread when asked', async () => {
    for (const [query, threads] of [['', /cross-origin isolated: ([2-9]|1[0-6]) thread/], ['threads=1&', /isolated: 1 thread/]]) {
      const page = await openPage(`${server.url}?${query}horizontal-scale=130&vertical-scale=70&rotation=-40&pixel-aspect=16/15`);
      assert.match(await page.$eval('#isolation', (e) => e.textContent) + await page.$eval('#timing', (e) => e.textContent),
        threads);
      const saved = await savedPng(page);
      const expected = await renderWithRenderer(folder.path, `isolated-${query}`,
        ['--horizontal-scale', '130', '--vertical-scale', '70', '--rotation', '-40', '--pixel-aspect', '16/15']);
      assert.equal(firstDifference(saved.rgba, expected.rgba), null, query);
      // A new picture's renderer is made while the old one still holds its threads.
      let input;
      // Opaque pictures: a canvas reads semi-transparent pixels through premultiplied colour.
      for (const size of ['800x600', '1000x500']) {
        input = join(folder.path, `isolated-${query}input-${size}.png`);
        await run('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', `testsrc2=size=${size}`, '-frames:v', '1',
          '-pix_fmt', 'rgba', input]);
        const since = await rendersSoFar(page);
        await (await page.$('#file')).uploadFile(input);
        await settled(page, since);
      }
      const picked = await savedPng(page);
      const expectedPicked = await renderWithRenderer(folder.path, `isolated-${query}picked`,
        ['--horizontal-scale', '130', '--vertical-scale', '70', '--rotation', '-40', '--pixel-aspect', '16/15'], input);
      assert.equal(firstDifference(picked.rgba, expectedPicked.rgba), null, `${query} picture`);
      // The threads wait for work in the worker, never on the page's own thread.
      assert.deepEqual(page.consoleMessages.filter((text) => /main thread|warning/i.test(text)), [], query);
      await page.close();
    }
  });
});

test('the page opened as a file renders with the module carried in its script', async () => {
  const page = await openPage(`file://${join(settings.page, 'index.html')}?rotation=30`);
  assert.match(await page.$eval('#isolation', (e) => e.textContent), /one thread/);
  const saved = await savedPng(page);
  const expected = await renderWithRenderer(folder.path, 'as-file', ['--rotation', '30']);
  assert.equal(firstDifference(saved.rgba, expected.rgba), null);
  await page.close();
});
