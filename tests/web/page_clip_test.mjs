// A movie played through the effect on the page, in the real Chromium: keys set on a timeline
// by keys and clicks, the paused frame's picture equal byte for byte to tesselon-render's
// render of the page's own decode of that frame at the keyed values, the frame the same one
// ffmpeg decodes for that number (each frame carries its number in a row of blocks), drafts
// while it plays and the chosen quality once it is paused, and the command for the keyed
// sequence run as it is.
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  decodePng, firstDifference, launchChromium, renderWithRenderer, run, scratchFolder, serve, settings,
} from '../../harness/web/support.mjs';
import {
  commandBoxRender, message, openPage, quality, rendersSoFar, savedPng, settled, typeValue,
} from './page_support.mjs';

let folder;
let chromium;
let server;
let clip;
const width = 640;
const height = 360;
const frames = 50;
const blockWidth = width / 16;

before(async () => {
  folder = scratchFolder('page-clip');
  chromium = await launchChromium();
  server = await serve(settings.page, false);
  // testsrc2 with each frame's number in its top 40 rows: 16 blocks, white for a set bit.
  clip = await numberedClip('clip.mp4', ['-c:v', 'libx264']);
});

async function numberedClip(name, codec) {
  const file = join(folder.path, name);
  const bits = `if(lt(Y,40),if(mod(floor(N/pow(2,floor(X/${blockWidth}))),2),235,16),lum(X,Y))`;
  await run('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', `testsrc2=size=${width}x${height}:rate=25`,
    '-frames:v', String(frames), '-vf', `format=yuv420p,geq=lum='${bits}':cb='if(lt(Y,20),128,cb(X,Y))':cr='if(lt(Y,20),128,cr(X,Y))'`,
    ...codec, '-pix_fmt', 'yuv420p', file]);
  return file;
}
after(async () => {
  await server.close();
  await chromium.close();
  folder.remove();
});

// The number a frame's blocks carry.
function frameNumber(rgba) {
  let n = 0;
  for (let bit = 0; bit < 16; bit++) if (rgba[(20 * width + bit * blockWidth + blockWidth / 2) * 4] > 128) n |= 1 << bit;
  return n;
}

async function ffmpegFrame(n, movie = clip) {
  const file = join(folder.path, `ffmpeg-${n}-${basename(movie)}.png`);
  await run('ffmpeg', ['-loglevel', 'error', '-y', '-i', movie, '-vf', `select=eq(n\\,${n})`, '-frames:v', '1', '-pix_fmt', 'rgba', file]);
  return { ...decodePng(file), file };
}

async function pausedAt(page, frame, since) {
  await page.waitForFunction((f) => document.body.dataset.frame === String(f), { timeout: 60000 }, frame);
  await settled(page, since);
  assert.equal(await quality(page), 'high');
}

test('a clip through the effect: keys on a timeline, the paused frame exact and the right one, drafts while it plays', async () => {
  const page = await openPage(chromium.browser, server.url);
  let since = await rendersSoFar(page);
  await (await page.$('#file')).uploadFile(clip);
  await pausedAt(page, 0, since);
  assert.equal(await page.$eval('#clip-rate', (e) => e.value), '25');
  assert.match(await page.$eval('#frame-count', (e) => e.textContent), new RegExp(`of ${frames} \\(0 to ${frames - 1}\\)`));

  // Rotation keyed 0 at frame 0 and 90 at the last; Tile Size keyed at the last, then at frame 0
  // by typing into its field once it has a key.
  await page.select('#key-param', 'rotation');
  since = await rendersSoFar(page);
  await page.click('#add-key');
  await settled(page, since);
  since = await rendersSoFar(page);
  await page.focus('#frame');
  await page.keyboard.press('End');
  await pausedAt(page, frames - 1, since);
  since = await rendersSoFar(page);
  await typeValue(page, '#rotation-number', '90');
  await typeValue(page, '#tile-size-number', '25');
  await page.select('#key-param', 'tile-size');
  await page.click('#add-key');
  await page.focus('#frame');
  await page.keyboard.press('Home');
  await pausedAt(page, 0, since);
  since = await rendersSoFar(page);
  await typeValue(page, '#tile-size-number', '10');
  await settled(page, since);
  const keys = await page.$$eval('#key-list li', (items) => items.map((e) => e.textContent));
  assert.equal(keys.length, 4, `keys: ${keys}`);

  // Frame 13 by arrow keys on the timeline.
  since = await rendersSoFar(page);
  await page.focus('#frame');
  for (let i = 0; i < 13; i++) await page.keyboard.press('ArrowRight');
  await pausedAt(page, 13, since);
  const commands = await page.$eval('#commands', (e) => e.value);
  assert.match(commands, new RegExp(`tesselon-render --depth 8 clip\\.mp4 -o out/frame\\.####\\.png --frames 0-${frames - 1} ` +
    `--horizontal-scale 100 --vertical-scale 100 --tile-size 0:10,${frames - 1}:25 --rotation 0:0,${frames - 1}:90`));

  // The page's decode of the frame (Before, Save) and its picture (Save).
  await page.click('#before');
  const decoded = await savedPng(page, folder.path, 'tesselon-input.png');
  await page.click('#before');
  const shown = await savedPng(page, folder.path);
  assert.equal(frameNumber(decoded.rgba), 13, 'the number the page\'s decode carries');
  const ffmpeg = await ffmpegFrame(13);
  assert.equal(frameNumber(ffmpeg.rgba), 13, 'the number ffmpeg\'s decode carries');
  // The two decoders' YUV to RGB: close, not equal; the figure goes to docs/web.md.
  let sum = 0;
  let max = 0;
  for (let i = 0; i < ffmpeg.rgba.length; i++) {
    if ((i & 3) === 3) continue;
    const d = Math.abs(ffmpeg.rgba[i] - decoded.rgba[i]);
    sum += d;
    max = Math.max(max, d);
  }
  const mean = sum / (width * height * 3);
  console.log(`browser against ffmpeg YUV to RGB, frame 13: mean ${mean.toFixed(3)}, largest ${max} (of 255)`);
  assert.ok(mean < 4, `mean difference ${mean}`);

  // The command box's lines, with the decode saved beside them: the frame's render equals the
  // page's picture, and the sequence renders the movie.
  const cwd = join(folder.path, 'commands');
  mkdirSync(cwd, { recursive: true });
  copyFileSync(decoded.file, join(cwd, 'tesselon-input.png'));
  copyFileSync(clip, join(cwd, 'clip.mp4'));
  const rendered = await commandBoxRender(page, cwd, 'tesselon.0013.png');
  assert.equal(firstDifference(rendered.rgba, shown.rgba), null, `the frame's render from:\n${rendered.commands}`);
  assert.ok(existsSync(join(cwd, 'out', `frame.${String(frames - 1).padStart(4, '0')}.png`)), 'the sequence\'s last frame');

  // Played: drafts, with Save held back; paused: the chosen quality of the frame shown.
  await page.click('#play');
  await page.waitForFunction(() => document.body.dataset.quality === 'draft', { timeout: 30000 });
  assert.equal(await page.$eval('#save', (e) => e.disabled), true);
  // Played on past frame 13, however slowly it plays here, before it is paused.
  await page.waitForFunction(() => Number(document.body.dataset.frame) > 13, { timeout: 60000 });
  since = await rendersSoFar(page);
  await page.click('#play');
  await settled(page, since);
  assert.equal(await quality(page), 'high');
  const frame = Number(await page.evaluate(() => document.body.dataset.frame));
  assert.ok(frame > 13, `paused at frame ${frame}`);
  await page.click('#before');
  const paused = await savedPng(page, folder.path, 'tesselon-input.png');
  assert.equal(frameNumber(paused.rgba), frame, 'the paused frame is the one the page names');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a WebM (VP9) clip, whose rate the file does not give: typed, then the frame named is the one shown, rendered exactly', async () => {
  const webm = await numberedClip('clip.webm', ['-c:v', 'libvpx-vp9', '-b:v', '1M', '-deadline', 'realtime', '-cpu-used', '8']);
  const page = await openPage(chromium.browser, `${server.url}?rotation=15`);
  let since = await rendersSoFar(page);
  await (await page.$('#file')).uploadFile(webm);
  await pausedAt(page, 0, since);
  assert.match(await page.$eval('#clip-rate-source', (e) => e.textContent), /assumed/);
  await typeValue(page, '#clip-rate', '25/1');
  assert.match(await page.$eval('#clip-rate-source', (e) => e.textContent), /as typed/);
  since = await rendersSoFar(page);
  await page.focus('#frame');
  for (let i = 0; i < 21; i++) await page.keyboard.press('ArrowRight');
  await pausedAt(page, 21, since);
  await page.click('#before');
  const decoded = await savedPng(page, folder.path, 'tesselon-input.png');
  await page.click('#before');
  const shown = await savedPng(page, folder.path);
  assert.equal(frameNumber(decoded.rgba), 21);
  assert.equal(frameNumber((await ffmpegFrame(21, webm)).rgba), 21);
  const cwd = join(folder.path, 'webm-commands');
  mkdirSync(cwd, { recursive: true });
  copyFileSync(decoded.file, join(cwd, 'tesselon-input.png'));
  copyFileSync(webm, join(cwd, 'clip.webm'));
  // Its sequence through a pipe from ffmpeg: tesselon-render does not read WebM itself.
  const rendered = await commandBoxRender(page, cwd, 'tesselon.0021.png', { all: true });
  assert.equal(firstDifference(rendered.rgba, shown.rgba), null, rendered.commands);
  assert.match(rendered.commands, /ffmpeg .* -i clip\.webm .*\|\n  tesselon-render - --raw 640x360 -o out\/frame\.####\.png --frames 0 /);
  const sequenceFrame = decodePng(join(cwd, 'out', 'frame.0021.png'));
  const expected = await renderWithRenderer(folder.path, 'webm-21', ['--rotation', '15'], (await ffmpegFrame(21, webm)).file);
  assert.equal(firstDifference(sequenceFrame.rgba, expected.rgba), null, 'the sequence\'s frame 21 is ffmpeg\'s frame 21 through the effect');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a movie the browser cannot play gets a message, and the page keeps its picture and works on', async () => {
  const broken = join(folder.path, 'broken.mp4');
  writeFileSync(broken, Buffer.concat([readFileSync(clip).subarray(0, 64), Buffer.alloc(20000, 0x5a)]));
  const page = await openPage(chromium.browser, `${server.url}?rotation=15`);
  await (await page.$('#file')).uploadFile(broken);
  await page.waitForFunction(() => document.getElementById('message').className === 'error', { timeout: 60000 });
  assert.match(await message(page), /broken\.mp4 could not be played by this browser.*The page keeps the picture it had/);
  assert.equal(await page.$eval('#clip', (e) => e.hidden), true);
  assert.match(await page.$eval('#picture-name', (e) => e.textContent), /Built-in test pattern/);
  const since = await rendersSoFar(page);
  await typeValue(page, '#rotation-number', '25');
  await settled(page, since);
  const saved = await savedPng(page, folder.path);
  const expected = await renderWithRenderer(folder.path, 'after-broken', ['--rotation', '25']);
  assert.equal(firstDifference(saved.rgba, expected.rgba), null);
  assert.deepEqual(page.errors, []);
  await page.close();
});
