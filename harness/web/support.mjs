// What the page's tests and scripts share: the programs they run (tesselon-render, Chromium), PNG
// decoding with node's zlib, scratch folders, a static server on the loopback, and the module
// loaded in node. Every process a test starts is stopped by its PID, and every folder is its own.
import { execFile, spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { inflateSync } from 'node:zlib';

const require = createRequire(import.meta.url);
export const run = promisify(execFile);

// Chromium from the setting, else the first of its names on the PATH.
function chromiumPath() {
  if (process.env.TESSELON_CHROMIUM) return process.env.TESSELON_CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (folder && existsSync(join(folder, name))) return join(folder, name);
    }
  }
  return undefined;
}

export const settings = {
  renderer: process.env.TESSELON_RENDER,
  page: process.env.TESSELON_WEB_PAGE,
  chromium: chromiumPath(),
  frei0rFolder: process.env.TESSELON_FREI0R_FOLDER,
};
for (const [name, value] of Object.entries(settings)) {
  if (!value) throw new Error(`setting ${name} missing (set by CTest; Chromium is looked up on the PATH)`);
}

export function scratchFolder(name) {
  const folder = mkdtempSync(join(tmpdir(), `tesselon-web-${name}-`));
  return { path: folder, remove: () => rmSync(folder, { recursive: true, force: true }) };
}

// Decodes an 8-bit RGBA, non-interlaced PNG (what tesselon-render --depth 8 and the page
// write) to its bytes.
export function decodePng(file) {
  const bytes = readFileSync(file);
  let at = 8;
  let width = 0;
  let height = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 6 || body[12] !== 0) throw new Error(`${file}: not 8-bit RGBA non-interlaced`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const rowBytes = width * 4;
  const out = new Uint8Array(rowBytes * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (rowBytes + 1)];
    const line = raw.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1));
    const row = out.subarray(y * rowBytes, (y + 1) * rowBytes);
    const up = y > 0 ? out.subarray((y - 1) * rowBytes, y * rowBytes) : new Uint8Array(rowBytes);
    for (let i = 0; i < rowBytes; i++) {
      const a = i >= 4 ? row[i - 4] : 0;
      const b = up[i];
      const c = i >= 4 ? up[i - 4] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`${file}: filter ${filter}`);
      row[i] = (line[i] + predictor) & 0xff;
    }
  }
  return { width, height, rgba: out };
}

// Where two frames first differ, or null when they are the same bytes.
export function firstDifference(a, b) {
  if (a.length !== b.length) return `sizes ${a.length} and ${b.length} bytes`;
  for (let i = 0; i < a.length; i++) {
    if (a[i] !== b[i]) {
      const pixel = i >> 2;
      return `first at byte ${i} (pixel ${pixel}, channel ${i & 3}): ${a[i]} against ${b[i]}`;
    }
  }
  return null;
}

// tesselon-render --depth 8 with options into folder/name.png, decoded.
export async function renderWithRenderer(folder, name, options, input = null) {
  const output = join(folder, `${name}.png`);
  const args = ['--depth', '8', ...options, ...(input ? [input] : []), '-o', output];
  await run(settings.renderer, args);
  return decodePng(output);
}

// The module built for node: the threaded one with a pool for `threads` threads.
export async function loadModule(threaded, threads = 1) {
  const file = join(settings.page, threaded ? 'tesselon-threads.js' : 'tesselon.js');
  const factory = require(file);
  return factory(threaded ? { threadPoolSize: Math.max(threads - 1, 1) } : {});
}

// The effect's values as the module takes them; renderer options for the same.
export function moduleRender(M, session, v) {
  return M._tesselon_render(session, v.h ?? 100, v.v ?? 100, v.t ?? 10, v.r ?? 0, v.cut === false ? 0 : 1,
    v.draft ? 1 : 0, v.aspect?.[0] ?? 1, v.aspect?.[1] ?? 1);
}

export function rendererOptions(v) {
  const options = ['--horizontal-scale', String(v.h ?? 100), '--vertical-scale', String(v.v ?? 100),
    '--tile-size', String(v.t ?? 10), '--rotation', String(v.r ?? 0)];
  if (v.cut === false) options.push('--no-cut-tiles');
  if (v.draft) options.push('--quality', 'low');
  if (v.aspect) options.push('--pixel-aspect', `${v.aspect[0]}/${v.aspect[1]}`);
  return options;
}

// A static server of folder on 127.0.0.1 (a port of the system's choice); isolated adds the
// headers that make a page cross-origin isolated, which the threaded module needs.
export async function serve(folder, isolated) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = resolve(folder, '.' + (path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(resolve(folder))) {
      response.writeHead(403).end();
      return;
    }
    let body;
    try {
      body = readFileSync(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' };
    if (isolated) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    response.writeHead(200, headers).end(body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((done) => server.close(done)) };
}

export function chromiumFlags(userDataDir) {
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');  // Chromium refuses root otherwise
  return flags;
}

// Chromium started by puppeteer-core with a fresh profile folder; close() stops it by its PID
// if it has not ended with the browser's own close.
export async function launchChromium() {
  // From the folder npm ci filled (the working folder), which an import from here would not search.
  const puppeteer = createRequire(join(process.cwd(), 'package.json'))('puppeteer-core');
  const profile = scratchFolder('chromium');
  const browser = await puppeteer.launch({
    executablePath: settings.chromium,
    args: chromiumFlags(profile.path),
    headless: false,  // the flags above make it headless
    protocolTimeout: 180000,
  });
  const pid = browser.process()?.pid;
  return {
    browser,
    close: async () => {
      try {
        await browser.close();
      } finally {
        if (pid) {
          try {
            process.kill(pid, 'SIGKILL');
          } catch {
            // already ended
          }
        }
        profile.remove();
      }
    },
  };
}

export { spawn, readFileSync };
