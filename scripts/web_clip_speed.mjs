// Frames a second of a 1280 x 720 clip played through the effect on the page in Chromium, on
// one thread and on a pool of threads, as ratios to the clip's own 25 frames a second: the
// frames the page rendered and showed (drafts while it plays) over the time the clip played.
// Cut Tiles on at 120 % and 30 degrees, as in web_speed.mjs.
// Usage: node --no-experimental-fetch scripts/web_clip_speed.mjs BUILD_FOLDER [THREADS] (make bench-web)
import { execFileSync } from 'node:child_process';
import { cpus } from 'node:os';
import { join, resolve } from 'node:path';

const build = resolve(process.argv[2] ?? 'build/release');
const poolThreads = Number(process.argv[3] ?? Math.min(8, cpus().length));
process.env.TESSELON_RENDER ??= join(build, 'bin', 'tesselon-render');
process.env.TESSELON_WEB_PAGE ??= join(build, 'web-module', 'page');
process.env.TESSELON_FREI0R_FOLDER ??= join(build, 'frei0r');
process.chdir(join(build, 'tests', 'web'));  // where npm ci put puppeteer-core
const { launchChromium, scratchFolder, serve, settings } = await import(new URL('../harness/web/support.mjs', import.meta.url).href);

const rate = 25;
const seconds = 8;
const rounds = 3;
const folder = scratchFolder('clip-speed');
const clip = join(folder.path, 'clip-1280x720.mp4');
execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', `testsrc2=size=1280x720:rate=${rate}`, '-t', String(seconds),
  '-c:v', 'libx264', '-pix_fmt', 'yuv420p', clip]);

const chromium = await launchChromium();
const server = await serve(settings.page, true);
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// One play of the whole clip: frames shown per second of playing, over the clip's rate.
async function play(threads) {
  const page = await chromium.browser.newPage();
  await page.goto(`${server.url}?threads=${threads}&horizontal-scale=120&vertical-scale=120&rotation=30`);
  await page.waitForFunction(() => document.body.dataset.ready === 'yes', { timeout: 120000 });
  await (await page.$('#file')).uploadFile(clip);
  await page.waitForFunction(() => document.body.dataset.frame === '0' && document.body.dataset.pending === 'no', { timeout: 120000 });
  const result = await page.evaluate(() => new Promise((done) => {
    const video = document.getElementById('video');
    const shownAtStart = Number(document.body.dataset.clipShown);
    let started = 0;
    video.addEventListener('playing', () => (started = performance.now()), { once: true });
    video.addEventListener('ended', () => {
      done({ shown: Number(document.body.dataset.clipShown) - shownAtStart, ms: performance.now() - started });
    }, { once: true });
    document.getElementById('play').click();
  }));
  await page.close();
  return (result.shown / (result.ms / 1000)) / 25;
}

try {
  const rows = [];
  for (const threads of [1, poolThreads]) {
    const ratios = [];
    for (let round = 0; round < rounds; round++) ratios.push(await play(threads));
    rows.push({ threads, ratio: median(ratios), all: ratios });
    console.log(`1280x720 ${String(threads).padStart(2)} thread(s): ${(median(ratios) * rate).toFixed(1)} frames a second shown, ` +
      `${median(ratios).toFixed(2)} of the clip's ${rate} (rounds ${ratios.map((r) => r.toFixed(2)).join(', ')})`);
  }
  console.log(`\nmedians of ${rounds} plays of ${seconds} s; ${cpus().length} cores, pool of ${poolThreads}.`);
} finally {
  await server.close();
  await chromium.close();
  folder.remove();
}
