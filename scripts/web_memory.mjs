// What stays of a large picture's memory on the page: the module's memory in its worker and
// the resident memory of all of Chromium's processes (from /proc), on the test pattern, after
// an 8192 x 8192 picture rendered in full, and after a 1280 x 720 one chosen next.
// Usage: node --no-experimental-fetch scripts/web_memory.mjs BUILD_FOLDER [THREADS]
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';

const build = resolve(process.argv[2] ?? 'build/release');
const threads = Number(process.argv[3] ?? 1);
process.env.TESSELON_RENDER ??= join(build, 'bin', 'tesselon-render');
process.env.TESSELON_WEB_PAGE ??= join(build, 'web-module', 'page');
process.env.TESSELON_FREI0R_FOLDER ??= join(build, 'frei0r');
process.chdir(join(build, 'tests', 'web'));  // where npm ci put puppeteer-core
const { launchChromium, scratchFolder, serve, settings } = await import(new URL('../harness/web/support.mjs', import.meta.url).href);

// The resident memory of a process and all its descendants, in MiB.
function treeMiB(pid) {
  const children = new Map();
  let total = 0;
  for (const name of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(name)]);
    } catch {
      // ended meanwhile
    }
  }
  const walk = (p) => {
    try {
      total += Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p}/status`, 'utf8'))?.[1] ?? 0);
    } catch {
      // ended meanwhile
    }
    for (const c of children.get(p) ?? []) walk(c);
  };
  walk(pid);
  return total / 1024;
}

const folder = scratchFolder('web-memory');
const pictures = {};
for (const size of ['8192x8192', '1280x720']) {
  pictures[size] = join(folder.path, `${size}.png`);
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', `testsrc2=size=${size}`, '-frames:v', '1', '-pix_fmt', 'rgba',
    pictures[size]]);
}
const chromium = await launchChromium();
const server = await serve(settings.page, threads > 1);
try {
  const pid = chromium.browser.process().pid;
  const page = await chromium.browser.newPage();
  await page.goto(`${server.url}?threads=${threads}&rotation=30&tile-size=20`);
  const idle = (n) => page.waitForFunction((n) => Number(document.body.dataset.renders || 0) > n && document.body.dataset.pending === 'no',
    { timeout: 600000 }, n);
  await idle(0);
  const report = async (what) => {
    const module = Number(await page.evaluate(() => document.body.dataset.memory)) / 1048576;
    console.log(`${what.padEnd(36)} module ${module.toFixed(0).padStart(5)} MiB, Chromium's processes ${treeMiB(pid).toFixed(0).padStart(5)} MiB`);
  };
  await report('test pattern, 1920 x 1080');
  for (const size of ['8192x8192', '1280x720']) {
    const renders = await page.evaluate(() => Number(document.body.dataset.renders));
    await (await page.$('#file')).uploadFile(pictures[size]);
    await idle(renders);
    await new Promise((done) => setTimeout(done, 2000));  // what the browser lets go of in its own time
    await report(`after ${size}`);
  }
} finally {
  await server.close();
  await chromium.close();
  folder.remove();
}
