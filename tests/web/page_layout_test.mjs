// The page on a phone's screen and a desktop's, by keyboard alone and as a screen reader reads
// it, in the real Chromium: one column with the picture first where the screen is narrow,
// every control reached with Tab (the file chooser too, which opens with a key), and a name
// for every control in the accessibility tree.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { firstDifference, launchChromium, renderWithRenderer, run, scratchFolder, serve, settings } from '../../harness/web/support.mjs';
import { openPage as openPageIn, rendersSoFar, savedPng, settled } from './page_support.mjs';

let folder;
let chromium;
let server;
before(async () => {
  folder = scratchFolder('page-layout');
  chromium = await launchChromium();
  server = await serve(settings.page, false);
});
after(async () => {
  await server.close();
  await chromium.close();
  folder.remove();
});

const openPage = (url, options) => openPageIn(chromium.browser, url, options);

async function boxes(page) {
  return page.evaluate(() => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, width: r.width };
    };
    return { stage: box('stage'), controls: box('controls'), canvas: box('view'), commands: box('commands'),
      scrollWidth: document.documentElement.scrollWidth, viewport: window.innerWidth };
  });
}

describe('layouts', () => {
  test('a phone\'s 390 × 844: one column, the picture first and nearly as wide as the screen, nothing sideways', async () => {
    const page = await openPage(server.url, { viewport: { width: 390, height: 844, isMobile: true, hasTouch: true } });
    const b = await boxes(page);
    assert.ok(b.scrollWidth <= b.viewport, `the page is ${b.scrollWidth} px wide in ${b.viewport}`);
    assert.ok(b.stage.top < b.controls.top, 'the picture above the controls');
    assert.ok(b.canvas.width >= 0.9 * b.viewport - 24, `the picture ${b.canvas.width} px wide`);
    assert.ok(b.commands.width <= b.viewport, 'the commands within the screen');
    await page.close();
  });

  test('a desktop\'s 1600 × 1000: the controls beside the picture', async () => {
    const page = await openPage(server.url, { viewport: { width: 1600, height: 1000 } });
    const b = await boxes(page);
    assert.ok(b.scrollWidth <= b.viewport);
    assert.ok(b.controls.right <= b.stage.left, 'the controls left of the picture');
    assert.ok(b.canvas.width >= 1000, `the picture ${b.canvas.width} px wide`);
    await page.close();
  });
});

describe('keyboard and screen readers', () => {
  test('Tab reaches every control, and the file chooser opens with the space bar', async () => {
    const page = await openPage(server.url);
    const controls = await page.evaluate(() => [...document.querySelectorAll('input, button, select, textarea')]
      .filter((e) => !e.closest('[hidden]') && !e.disabled).map((e) => e.id));
    const reached = new Set();
    for (let i = 0; i < 3 * controls.length && reached.size < controls.length; i++) {
      await page.keyboard.press('Tab');
      const id = await page.evaluate(() => document.activeElement.id);
      if (id) reached.add(id);
    }
    assert.deepEqual(controls.filter((id) => !reached.has(id)), [], 'controls Tab never reached');
    // To the file chooser by keys, and a picture chosen there.
    const picture = join(folder.path, 'keyboard.png');
    await run('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=size=320x240', '-frames:v', '1', '-pix_fmt', 'rgba', picture]);
    await page.focus('#pattern');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'file');
    const since = await rendersSoFar(page);
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 60000 }), page.keyboard.press('Space')]);
    await chooser.accept([picture]);
    await settled(page, since);
    const saved = await savedPng(page, folder.path);
    const expected = await renderWithRenderer(folder.path, 'keyboard-render', [], picture);
    assert.equal(firstDifference(saved.rgba, expected.rgba), null);
    await page.close();
  });

  // The names of the tree's controls by role; the roles of those without one.
  async function controlNames(page) {
    const tree = await page.accessibility.snapshot({ interestingOnly: false });
    const roles = new Set(['button', 'checkbox', 'slider', 'spinbutton', 'textbox', 'combobox', 'img', 'image', 'listbox']);
    const unnamed = [];
    const named = {};
    (function walk(node) {
      if (roles.has(node.role)) {
        if (!node.name || !node.name.trim()) unnamed.push(node.role);
        named[node.role] = [...(named[node.role] ?? []), node.name];
      }
      for (const child of node.children ?? []) walk(child);
    })(tree);
    return { named, unnamed };
  }

  test('every control has a name in the accessibility tree, and the picture\'s is its settings', async () => {
    const page = await openPage(`${server.url}?rotation=30&tile-size=12`);
    const { named, unnamed } = await controlNames(page);
    assert.deepEqual(unnamed, [], `controls without a name (named: ${JSON.stringify(named)})`);
    const images = (named.img ?? []).concat(named.image ?? []);
    assert.ok(images.some((name) => /built-in test pattern, 1920 × 1080.*Tile Size 12 %.*Rotation 30 °.*high quality/.test(name)),
      `the picture's name: ${images}`);
    assert.ok((named.textbox ?? []).includes('The same render from the command line'), `text boxes: ${named.textbox}`);
    for (const name of ['Choose a picture or movie…', 'Save PNG', 'Cut Tiles', 'Rotation slider']) {
      assert.ok(Object.values(named).flat().includes(name), `no control named ${name}`);
    }
    // With a clip and a key: its bar's controls, the key's buttons and the frame in the picture's name.
    const clip = join(folder.path, 'named.mp4');
    await run('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=size=320x180:rate=25', '-frames:v', '10',
      '-c:v', 'libx264', '-pix_fmt', 'yuv420p', clip]);
    const since = await rendersSoFar(page);
    await (await page.$('#file')).uploadFile(clip);
    await page.waitForFunction(() => document.body.dataset.frame === '0', { timeout: 60000 });
    await settled(page, since);
    await page.click('#add-key');
    const withClip = await controlNames(page);
    assert.deepEqual(withClip.unnamed, [], `controls without a name (named: ${JSON.stringify(withClip.named)})`);
    const names = Object.values(withClip.named).flat();
    for (const name of ['Play', 'Frame', 'Frames a second', 'Keyframe', 'Add a key at this frame', 'Render frames', 'to',
      'Remove the key of Horizontal Scale at frame 0']) {
      assert.ok(names.includes(name), `no control named ${name} (${names.join(' | ')})`);
    }
    assert.ok(names.some((name) => /^Through the effect: frame 0 of named\.mp4, 320 × 180/.test(name)), names.join(' | '));
    await page.close();
  });
});
