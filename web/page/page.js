// The page: loads the module (threaded where the page is cross-origin isolated), keeps the
// picture in the module's input frame, renders on every change of a value (draft while a
// slider moves, the chosen quality once it rests), and shows, saves and describes the result.
'use strict';

const $ = (id) => document.getElementById(id);
const query = new URLSearchParams(location.search);
const maxPixels = 8192 * 8192;

const state = {
  module: null,
  session: 0,
  width: 0,
  height: 0,
  inputName: null,  // the picture's file name; null for the built-in pattern
  showBefore: false,
  lastRenderMs: 0,
  renders: 0,
  fullTimer: 0,
  pending: false,
};

function say(text, kind = 'info') {
  const box = $('message');
  box.textContent = text;
  box.className = kind;
}

// The module: tesselon-threads.js with a pool of workers where shared memory is allowed (and
// ?threads= does not ask for 1), tesselon.js otherwise.
function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`${src} could not be loaded`));
    document.head.appendChild(script);
  });
}

async function loadModule() {
  const asked = query.has('threads') ? Math.max(1, Number(query.get('threads')) | 0) : 0;
  const threads = asked || Math.min(navigator.hardwareConcurrency || 1, 16);
  if (self.crossOriginIsolated && threads > 1) {
    await loadScript('tesselon-threads.js');
    // A renderer keeps threads - 1 workers for its life, and a new picture's renderer is made
    // before the old one is let go (which keeps it where the new one fails): room for both.
    // Without a worker for each, a render would wait for one forever.
    const module = await createTesselonModule({ threadPoolSize: 2 * (threads - 1) });
    return { module, threads };
  }
  await loadScript('tesselon.js');
  return { module: await createTesselonModule(), threads: 1 };
}

function errorText() {
  return state.module.UTF8ToString(state.module._tesselon_error_text());
}

// A new session of width x height; false (with the message shown) when it cannot be had.
function newSession(width, height) {
  const M = state.module;
  const session = M._tesselon_create(width, height, state.threads);
  if (!session) {
    say(errorText(), 'error');
    return false;
  }
  if (state.session) M._tesselon_destroy(state.session);
  state.session = session;
  state.width = width;
  state.height = height;
  const canvas = $('view');
  canvas.width = width;
  canvas.height = height;
  return true;
}

function frameBytes(pointer) {
  // A fresh view each time: the memory may have grown since the last frame.
  return state.module.HEAPU8.subarray(pointer, pointer + state.width * state.height * 4);
}

// The values of the controls; null (with the field marked) where one is not valid.
function readValues() {
  const values = {};
  let bad = null;
  for (const p of effectParams) {
    const field = $(p.id + '-number');
    const value = field.value.trim() === '' ? NaN : Number(field.value);
    const ok = Number.isFinite(value) && value >= p.validMin && value <= p.validMax;
    field.classList.toggle('invalid', !ok);
    if (!ok && !bad) bad = `${p.name} must be a number from ${p.validMin} to ${p.validMax}; "${field.value}" is not.`;
    values[p.id] = value;
  }
  values.cutTiles = $('cut-tiles').checked;
  values.draft = $('draft').checked;
  values.aspect = parseAspect($('pixel-aspect').value);
  $('pixel-aspect').classList.toggle('invalid', !values.aspect);
  if (!values.aspect && !bad) bad = `Pixel Aspect must be a ratio N/D of positive whole numbers, such as 16/15; "${$('pixel-aspect').value}" is not.`;
  if (bad) {
    say(bad + ' The picture shows the last valid values.', 'error');
    return null;
  }
  return values;
}

function show() {
  const M = state.module;
  const pointer = state.showBefore ? M._tesselon_input(state.session) : M._tesselon_output(state.session);
  // ImageData takes no shared memory, and the module's memory may move: copy the frame.
  const pixels = new Uint8ClampedArray(frameBytes(pointer));
  $('view').getContext('2d').putImageData(new ImageData(pixels, state.width, state.height), 0, 0);
  $('before').checked = state.showBefore;
}

// Renders with the controls' values; draft forces bilinear sampling while a slider moves.
function render(draftWhileMoving) {
  const values = readValues();
  if (!values) return false;
  const M = state.module;
  const draft = values.draft || draftWhileMoving;
  const started = performance.now();
  const status = M._tesselon_render(state.session, values['horizontal-scale'], values['vertical-scale'],
    values['tile-size'], values.rotation, values.cutTiles ? 1 : 0, draft ? 1 : 0, values.aspect.num,
    values.aspect.den);
  const elapsed = performance.now() - started;
  if (status !== 0) {
    say(errorText(), 'error');
    return false;
  }
  state.lastRenderMs = elapsed;
  state.renders++;
  state.showBefore = false;
  show();
  $('timing').textContent = `${elapsed.toFixed(1)} ms, ${draft ? 'draft' : 'high quality'}, ` +
    `${state.width} × ${state.height}, ${M._tesselon_threads(state.session)} thread(s)`;
  document.body.dataset.quality = draft ? 'draft' : 'high';
  document.body.dataset.renders = String(state.renders);
  updateCommands(values);
  if ($('message').className === 'error') say('');
  return true;
}

function updateCommands(values) {
  const M = state.module;
  const frei0rValue = (index, value) => M.UTF8ToString(M._tesselon_frei0r_value(index, value));
  let text = commandLines(values, state.inputName, { width: state.width, height: state.height }, frei0rValue);
  if (state.width % 16 !== 0) {
    text += '\n# ffmpeg 5.1 shears frames whose width is not a multiple of 16 (see docs/editors.md)';
  }
  $('commands').value = text;
}

// A slider moves: a draft frame at once (one per animation frame at most), the full frame when
// the hand has rested a moment or lets go.
function scheduleRender(moving) {
  clearTimeout(state.fullTimer);
  if (moving) {
    if (!state.pending) {
      state.pending = true;
      requestAnimationFrame(() => {
        state.pending = false;
        render(true);
      });
    }
    state.fullTimer = setTimeout(() => render(false), 300);
  } else {
    render(false);
  }
}

function buildControls() {
  const box = $('values');
  for (const p of effectParams) {
    const row = document.createElement('div');
    row.className = 'value';
    row.innerHTML = `<label for="${p.id}-number">${p.name} (${p.unit})</label>
      <input type="range" id="${p.id}-slider" min="${p.sliderMin}" max="${p.sliderMax}" step="${p.step}"
             value="${p.defaultValue}" aria-label="${p.name} slider">
      <input type="number" id="${p.id}-number" min="${p.validMin}" max="${p.validMax}" step="any"
             value="${p.defaultValue}" title="valid from ${p.validMin} to ${p.validMax}">`;
    box.appendChild(row);
    const slider = row.querySelector('input[type=range]');
    const number = row.querySelector('input[type=number]');
    slider.addEventListener('input', () => {
      number.value = slider.value;
      scheduleRender(true);
    });
    slider.addEventListener('change', () => scheduleRender(false));
    number.addEventListener('change', () => {
      const value = Number(number.value);
      if (Number.isFinite(value)) slider.value = String(Math.min(Math.max(value, p.sliderMin), p.sliderMax));
      scheduleRender(false);
    });
  }
  for (const id of ['cut-tiles', 'draft', 'pixel-aspect']) $(id).addEventListener('change', () => scheduleRender(false));
  // Values from the address: ?horizontal-scale=120&rotation=30&cut-tiles=0&draft=1&pixel-aspect=16/15
  for (const p of effectParams) {
    if (query.has(p.id)) {
      $(p.id + '-number').value = query.get(p.id);
      $(p.id + '-slider').value = query.get(p.id);
    }
  }
  if (query.has('cut-tiles')) $('cut-tiles').checked = query.get('cut-tiles') !== '0';
  if (query.has('draft')) $('draft').checked = query.get('draft') === '1';
  if (query.has('pixel-aspect')) $('pixel-aspect').value = query.get('pixel-aspect');
}

function usePattern() {
  if (!newSession(1920, 1080)) return;
  state.module._tesselon_fill_test_pattern(state.session);
  state.inputName = null;
  $('picture-name').textContent = 'Built-in test pattern, 1920 × 1080';
  render(false);
}

// A picture from the file picker or a drop: its size checked (from a PNG's header before it is
// decoded), decoded by the browser, its straight RGBA bytes into the module's input frame.
async function usePicture(file) {
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const declared = pngSize(bytes);
    if (declared && declared.width * declared.height > maxPixels) {
      throw new Error(`${file.name} is ${declared.width} × ${declared.height} pixels; the page takes pictures of up to 64 megapixels (8192 × 8192).`);
    }
    let bitmap;
    try {
      bitmap = await createImageBitmap(new Blob([bytes]), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    } catch (error) {
      throw new Error(`${file.name} could not be read as a picture (${error.message || error.name}). PNG, JPEG, WebP and GIF files can be read.`);
    }
    const { width, height } = bitmap;
    if (width * height > maxPixels) {
      bitmap.close();
      throw new Error(`${file.name} is ${width} × ${height} pixels; the page takes pictures of up to 64 megapixels (8192 × 8192).`);
    }
    const scratch = document.createElement('canvas');
    scratch.width = width;
    scratch.height = height;
    const context = scratch.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const pixels = context.getImageData(0, 0, width, height).data;
    if (!newSession(width, height)) return;
    frameBytes(state.module._tesselon_input(state.session)).set(pixels);
    state.inputName = file.name;
    $('picture-name').textContent = `${file.name}, ${width} × ${height}`;
    say('');
    render(false);
  } catch (error) {
    say(error.message + ' The page keeps the picture it had.', 'error');
  }
}

async function savePng() {
  const output = frameBytes(state.module._tesselon_output(state.session)).slice();
  const file = await encodePng(output, state.width, state.height);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([file], { type: 'image/png' }));
  link.download = 'tesselon.png';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

async function start() {
  buildControls();
  try {
    const { module, threads } = await loadModule();
    state.module = module;
    state.threads = threads;
  } catch (error) {
    say(`The WebAssembly module could not be started: ${error.message}. Open the page from a web server ` +
        '(see docs/web.md) if the browser refuses it as a file.', 'error');
    return;
  }
  $('isolation').textContent = self.crossOriginIsolated
    ? `cross-origin isolated: ${state.threads} thread(s)` : 'not cross-origin isolated: one thread';
  usePattern();
  $('file').addEventListener('change', () => {
    if ($('file').files.length) usePicture($('file').files[0]);
  });
  $('pattern').addEventListener('click', usePattern);
  const drop = $('stage');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('dropping');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('dropping'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('dropping');
    if (event.dataTransfer.files.length) usePicture(event.dataTransfer.files[0]);
  });
  $('before').addEventListener('change', () => {
    state.showBefore = $('before').checked;
    show();
  });
  $('save').addEventListener('click', savePng);
  $('copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText($('commands').value);
      say('The commands are copied.');
    } catch {
      $('commands').select();
      say('Select and copy the commands by hand: this browser refused the clipboard here.');
    }
  });
  document.body.dataset.ready = 'yes';
}

start();
