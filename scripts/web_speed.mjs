// The page's module in Chromium against the native frame renderer, side by side in one run:
// milliseconds per frame at 1280 x 720 and 1920 x 1080, on one thread and on a pool of threads,
// in rounds that alternate the two so that the machine's load falls on both alike. The native
// figures are of the path the processor dispatches and of the per-pixel path (the same code the
// module runs, compiled natively); the ratios are medians over the rounds.
// Usage: node --no-experimental-fetch scripts/web_speed.mjs BUILD_FOLDER [THREADS] (make bench-web)
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { cpus } from 'node:os';
import { join, resolve } from 'node:path';

const build = resolve(process.argv[2] ?? 'build/release');
const poolThreads = Number(process.argv[3] ?? Math.min(8, cpus().length));
process.env.TESSELON_RENDER ??= join(build, 'bin', 'tesselon-render');
process.env.TESSELON_WEB_PAGE ??= join(build, 'web-module', 'page');
process.env.TESSELON_FREI0R_FOLDER ??= join(build, 'frei0r');
process.chdir(join(build, 'tests', 'web'));  // where npm ci put puppeteer-core
const { launchChromium, serve, settings } = await import(new URL('../harness/web/support.mjs', import.meta.url).href);

const timing = join(build, 'bench', 'tesselon-frame-timing');
const rounds = 5;
const frames = 5;
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

function nativeFrame(width, height, threads, draft, path) {
  const out = execFileSync(timing, [width, height, threads, draft ? 1 : 0, 1, frames].map(String),
    { env: { ...process.env, TESSELON_FRAME_PATH: path } }).toString();
  return median(out.trim().split(' ').map(Number));
}

const chromium = await launchChromium();
const server = await serve(settings.page, true);
const pages = {};
async function pageFor(threads) {
  if (!pages[threads]) {
    const page = await chromium.browser.newPage();
    await page.goto(`${server.url}?threads=${threads}`);
    await page.waitForFunction(() => document.body.dataset.ready === 'yes', { timeout: 120000 });
    // The page renders in a worker; the timing takes a module of its own on the page's thread,
    // so that the figures are of the module's render alone.
    await page.evaluate(async (threads) => {
      await loadPageScript(threads > 1 ? 'tesselon-threads.js' : 'tesselon.js');
      window.timedModule = await createTesselonModule(threads > 1 ? { threadPoolSize: threads - 1 } : {});
    }, threads);
    pages[threads] = page;
  }
  return pages[threads];
}

async function wasmFrame(width, height, threads, draft) {
  const page = await pageFor(threads);
  return page.evaluate((width, height, threads, draft, frames) => {
    const M = window.timedModule;
    const session = M._tesselon_create(width, height, threads);
    const input = new Uint32Array(M.HEAPU8.buffer, M._tesselon_input(session), width * height);
    for (let i = 0; i < input.length; i++) input[i] = (0xff000000 | (Math.imul(i, 2654435761 | 0) >>> 8)) >>> 0;
    M._tesselon_render(session, 120, 120, 10, 30, 1, draft ? 1 : 0, 1, 1);
    const times = [];
    for (let i = 0; i < frames; i++) {
      const start = performance.now();
      M._tesselon_render(session, 120, 120, 10, 30, 1, draft ? 1 : 0, 1, 1);
      times.push(performance.now() - start);
    }
    M._tesselon_destroy(session);
    return times.sort((a, b) => a - b)[times.length >> 1];
  }, width, height, threads, draft, frames);
}

const rows = [];
try {
  for (const [width, height] of [[1280, 720], [1920, 1080]]) {
    for (const threads of [1, poolThreads]) {
      for (const draft of [true, false]) {
        const wasm = [], best = [], perPixel = [];
        for (let round = 0; round < rounds; round++) {
          best.push(nativeFrame(width, height, threads, draft, ''));
          wasm.push(await wasmFrame(width, height, threads, draft));
          perPixel.push(nativeFrame(width, height, threads, draft, 'scalar'));
        }
        const ratio = (a, b) => median(a.map((x, i) => x / b[i]));
        rows.push({ size: `${width}x${height}`, threads, quality: draft ? 'draft' : 'high', wasm: median(wasm),
          native: median(best), perPixel: median(perPixel), overNative: ratio(wasm, best), overPerPixel: ratio(wasm, perPixel) });
        const r = rows.at(-1);
        console.log(`${r.size} ${String(r.threads).padStart(2)} thread(s) ${r.quality.padEnd(5)}  wasm ${r.wasm.toFixed(1)} ms` +
          `  native ${r.native.toFixed(1)} ms (per pixel ${r.perPixel.toFixed(1)})` +
          `  wasm / native ${r.overNative.toFixed(2)}  wasm / native per pixel ${r.overPerPixel.toFixed(2)}`);
      }
    }
  }
} finally {
  await server.close();
  await chromium.close();
}

const oneThread = rows.filter((r) => r.threads === 1);
const draft720 = rows.find((r) => r.size === '1280x720' && r.threads === 1 && r.quality === 'draft');
console.log(`\nCut Tiles on, 120 %, 30 degrees; medians of ${rounds} rounds of ${frames} frames; ${cpus().length} cores, pool of ${poolThreads}.`);
console.log(`target wasm / native <= 1.5 on one thread: ${oneThread.map((r) => `${r.size} ${r.quality} ` +
  `${r.overNative.toFixed(2)} (per pixel ${r.overPerPixel.toFixed(2)})`).join(', ')}`);
console.log(`target 1280x720 draft frame <= 33 ms on one thread: ${draft720.wasm.toFixed(1)} ms ` +
  `(${draft720.wasm <= 33 ? 'met' : 'missed'}; a ratio to native: ${draft720.overNative.toFixed(2)})`);
