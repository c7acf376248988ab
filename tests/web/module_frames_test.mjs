// The module's frames against tesselon-render --depth 8, byte for byte, in node: both modules
// (one thread; a pool of threads), on the built-in test pattern and on pictures the renderer
// reads from PNG files, over a table of settings that takes every plan and kernel.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createRequire } from 'node:module';

import {
  firstDifference, loadModule, moduleRender, renderWithRenderer, rendererOptions, run, scratchFolder, settings,
} from '../../harness/web/support.mjs';

const require = createRequire(import.meta.url);
const { encodePng } = require(join(settings.page, 'png.js'));

// Cut on and off, both qualities, mirrors, pixel aspects, the clear and copy plans, a rotation
// far past one turn, scales so small or large that positions leave int32 (the kernels' scalar
// steps) and the extremes of the valid ranges.
export const settingsTable = [
  { name: 'defaults: the copy plan' },
  { name: 'cut, 120 %, 30 degrees', h: 120, v: 120, r: 30 },
  { name: 'cut, draft', h: 120, v: 120, r: 30, draft: true },
  { name: 'plain, 80 % x 60 %, 45 degrees', h: 80, v: 60, r: 45, cut: false },
  { name: 'plain, draft', h: 80, v: 60, r: 45, cut: false, draft: true },
  { name: 'mirrored across', h: -80, v: 90, t: 17.8, r: 10 },
  { name: 'mirrored both ways, draft', h: -120, v: -70, r: -200, draft: true },
  { name: 'pixel aspect 2/1', h: 90, v: 110, r: 15, aspect: [2, 1] },
  { name: 'pixel aspect 16/15, plain', h: 90, v: 110, r: 15, aspect: [16, 15], cut: false },
  { name: 'pixel aspect 3/4, draft', h: 130, v: 95, r: 60, aspect: [3, 4], draft: true },
  { name: 'zero scale: the clear plan', h: 0, v: 100 },
  { name: 'rotation 10000 degrees', h: 110, v: 110, r: 10000 },
  { name: 'tiny scale', h: 0.002, v: 0.002, t: 1, r: 5 },
  { name: 'largest scale and tile', h: 2000, v: -2000, t: 200, r: 33.3 },
  { name: 'smallest tile, draft', h: 100, v: 100, t: 1, r: 90, draft: true },
  { name: 'values between 16.16 steps', h: 100.000007, v: 99.99999, t: 10.1234567, r: 29.999999 },
];

let folder;
before(() => {
  folder = scratchFolder('module');
});
after(() => folder.remove());

async function expectAsRenderer(M, session, width, input, table) {
  const output = M._tesselon_output(session);
  for (const [index, setting] of table.entries()) {
    assert.equal(moduleRender(M, session, setting), 0, setting.name);
    const frame = M.HEAPU8.slice(output, output + width * 4 * M.height);
    const expected = await renderWithRenderer(folder.path, `${M.name}-${index}`, rendererOptions(setting), input);
    assert.equal(firstDifference(frame, expected.rgba), null, `${setting.name} (${M.name})`);
  }
}

for (const [name, threaded, threads] of [['one thread', false, 1], ['threads', true, 4]]) {
  describe(`the module on ${name}`, () => {
    let M;
    before(async () => {
      M = await loadModule(threaded, threads);
      M.name = name.replace(' ', '-');
    });
    after(() => {
      // The threaded module's workers would keep node running.
      if (M.PThread) M.PThread.terminateAllThreads();
    });

    test('the built-in test pattern, 1920 x 1080, renders as tesselon-render without input', async () => {
      const session = M._tesselon_create(1920, 1080, threads);
      assert.notEqual(session, 0);
      assert.equal(M._tesselon_threads(session), threads);
      M._tesselon_fill_test_pattern(session);
      M.height = 1080;
      await expectAsRenderer(M, session, 1920, null, settingsTable);
      M._tesselon_destroy(session);
    });

    test('pictures read from PNG files render as tesselon-render renders the files', async () => {
      // The pattern painted at other sizes (odd ones, a single pixel, 1280 x 720), handed to the
      // renderer as PNG files and to the module as their bytes.
      for (const [width, height] of [[1280, 720], [123, 77], [1, 1], [2, 333]]) {
        const session = M._tesselon_create(width, height, threads);
        M._tesselon_fill_test_pattern(session);
        const input = M._tesselon_input(session);
        const bytes = M.HEAPU8.slice(input, input + width * height * 4);
        const file = join(folder.path, `${M.name}-input-${width}x${height}.png`);
        writeFileSync(file, await encodePng(bytes, width, height));
        M.height = height;
        const table = width === 1280 ? settingsTable : settingsTable.filter((_, i) => i % 3 === 1);
        await expectAsRenderer(M, session, width, file, table);
        M._tesselon_destroy(session);
      }
    });

    test('sizes and values out of range are refused with a message, and the module keeps working', () => {
      for (const [width, height] of [[0, 10], [10, -1], [8193, 8193], [100000, 100000]]) {
        assert.equal(M._tesselon_create(width, height, threads), 0, `${width} x ${height}`);
        assert.match(M.UTF8ToString(M._tesselon_error_text()), /8192 x 8192/);
      }
      const session = M._tesselon_create(16, 16, threads);
      assert.notEqual(session, 0);
      for (const bad of [{ h: 2000.5 }, { v: -2001 }, { t: 0.5 }, { t: 201 }, { r: 32768 }, { h: NaN },
        { aspect: [0, 1] }, { aspect: [1, 0] }]) {
        assert.equal(moduleRender(M, session, bad), 3, JSON.stringify(bad));
        assert.match(M.UTF8ToString(M._tesselon_error_text()), /valid range/);
      }
      assert.equal(moduleRender(M, session, { h: 50 }), 0);
      M._tesselon_destroy(session);
    });
  });
}

// That the frei0r values render as the effect values is shown by running the page's ffmpeg and
// melt lines (page_test.mjs); here, what the call gives for parameters that have no such value.
test('frei0r values are given for the double parameters only', async () => {
  const M = await loadModule(false);
  for (const [index, value] of [[0, 120], [1, -2000], [2, 10], [3, -720.25], [6, 16 / 15]]) {
    const text = M.UTF8ToString(M._tesselon_frei0r_value(index, value));
    assert.match(text, /^-?\d+(\.\d+)?$/, `parameter ${index} at ${value}`);
  }
  for (const index of [4, 5, -1, 7]) assert.equal(M.UTF8ToString(M._tesselon_frei0r_value(index, 1)), '', `${index}`);
});

// The page builds its controls and checks from this description: it must be what the plug-in
// declares (tesselon-render --list-params reads the declarations), and the module must take
// exactly the valid ranges it names.
test('the module describes the parameters as the plug-in declares them, and takes their valid ranges', async () => {
  const M = await loadModule(false);
  const description = JSON.parse(M.UTF8ToString(M._tesselon_parameters())).filter((p) => p.role === 'effect');
  const { stdout } = await run(settings.renderer, ['--list-params']);
  const listed = stdout.split('\n').filter((line) => line.includes(' --'));
  assert.equal(description.length, listed.length);
  const session = M._tesselon_create(8, 8, 1);
  const letters = { 'horizontal-scale': 'h', 'vertical-scale': 'v', 'tile-size': 't', rotation: 'r' };
  for (const [index, p] of description.entries()) {
    const line = listed[index];
    assert.ok(line.startsWith(`${index + 1}  "${p.name}"  `) && line.includes(` --${p.id} `), `${p.id}: ${line}`);
    assert.equal(p.frei0rIndex, index);
    if (p.kind === 'checkbox') {
      assert.match(line, new RegExp(`default ${p.defaultValue ? 'on' : 'off'}$`), p.id);
      continue;
    }
    const valid = /valid ([-\d.]+) to ([-\d.]+)/.exec(line);
    assert.deepEqual([Number(valid[1]), Number(valid[2])].map((v) => v.toPrecision(10)),
      [p.validMin, p.validMax].map((v) => v.toPrecision(10)), p.id);
    assert.equal(Number(/default ([-\d.]+)/.exec(line)[1]), p.defaultValue, p.id);
    const slider = /slider ([-\d.]+) to ([-\d.]+),/.exec(line);
    if (slider) assert.deepEqual([Number(slider[1]), Number(slider[2])], [p.sliderMin, p.sliderMax], p.id);
    for (const [value, status] of [[p.validMin, 0], [p.validMax, 0], [p.validMin - 0.001, 3], [p.validMax + 0.001, 3]]) {
      assert.equal(moduleRender(M, session, { [letters[p.id]]: value }), status, `${p.id} at ${value}`);
    }
  }
  M._tesselon_destroy(session);
});

// The page shows Cut Tiles, Draft and Pixel Aspect from the same description, and its command
// box puts them at their frei0r numbers: each must be the parameter a frei0r host finds there
// (melt's own description of the filter), with its name, help and default.
test('the description\'s checkboxes and pixel aspect are the frei0r filter\'s parameters at their numbers', async () => {
  const M = await loadModule(false);
  const description = JSON.parse(M.UTF8ToString(M._tesselon_parameters()));
  const { stdout } = await run('melt', ['-query', 'filter=frei0r.tesselon'],
    { env: { ...process.env, FREI0R_PATH: settings.frei0rFolder } });
  const melt = new Map(stdout.split(/\n  - identifier: /).slice(1).map((block) => {
    const field = (name) => new RegExp(`^    ${name}: "?(.*?)"?$`, 'm').exec(block)[1];
    return [Number(block.split('\n')[0]), { title: field('title'), description: field('description'), default: Number(field('default')) }];
  }));
  const shown = description.filter((p) => p.kind === 'checkbox' || p.kind === 'ratio');
  assert.deepEqual(shown.map((p) => p.id), ['cut-tiles', 'draft', 'pixel-aspect']);
  for (const p of shown) {
    const frei0r = melt.get(p.frei0rIndex);
    assert.ok(frei0r, `${p.id}: no frei0r parameter ${p.frei0rIndex}`);
    assert.equal(frei0r.title, p.name, p.id);
    assert.ok(frei0r.description.startsWith(p.help), `${p.id}: ${frei0r.description}`);
    if (p.kind === 'checkbox') {
      assert.equal(frei0r.default, p.defaultValue, p.id);
    } else {
      // The frei0r number that stands for the default, and the range frei0r holds the ratio to.
      assert.equal(frei0r.default, Number(M.UTF8ToString(M._tesselon_frei0r_value(p.frei0rIndex, p.defaultValue))), p.id);
      assert.match(frei0r.description, new RegExp(`held at ${p.validMin} and ${p.validMax}$`), p.id);
      assert.ok(p.suggestions.split(' ').every((text) => /^\d+\/\d+$/.test(text)), p.suggestions);
    }
  }
});
