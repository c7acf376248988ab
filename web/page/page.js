// The page: reads the controls (and the address), sends each change to the renderer in its
// worker (draft while a slider moves or a clip plays, the chosen quality once the hand rests or
// the clip is paused), and shows, saves and describes the picture the renderer gave back. Only
// one render is on its way at a time; changes meanwhile wait as one newest request, so that
// the last picture shown is always the one the controls ask for.
'use strict';

const $ = (id) => document.getElementById(id);
const query = new URLSearchParams(location.search);
const maxPixels = 8192 * 8192;
const poolLimit = 16;
// A worker whose module's memory is this much more than a new picture needs is replaced, since
// WebAssembly memory never shrinks: the memory goes back to the browser with the old worker.
const keptMemoryFactor = 4;
const keptMemoryFloor = 128 * 1024 * 1024;

const state = {
  renderer: null,
  restarting: null,
  threads: 1,
  source: null,  // { kind: 'pattern' | 'picture' | 'frame', name, width, height, pixels, generation, frame }
  generation: 0,
  sentGeneration: -1,
  inFlight: null,
  next: null,
  shown: null,  // the picture on screen: { source, values, draft, moving, output, input, frei0r, ms, threads }
  showBefore: false,
  renders: 0,
  fullTimer: 0,
  progressTimer: 0,
  addressNotes: [],
  lastValid: {},
  msPerPixel: { draft: 0, high: 0 },
  tracks: {},
  clip: null,
  reading: 0,  // pictures being read and decoded
};

function say(text, kind = 'info') {
  const box = $('message');
  box.textContent = text;
  box.className = text ? kind : '';
}

// The values of the controls. A field that is not valid is marked and stands at its last valid
// value (the default until there was one), which the message names, so that the picture on
// screen is always one of valid values.
function readValues() {
  const values = {};
  const problems = [];
  const standIns = [];
  for (const p of effectParams) {
    const field = $(p.id + '-number');
    const value = field.value.trim() === '' ? NaN : Number(field.value);
    const ok = Number.isFinite(value) && value >= p.validMin && value <= p.validMax;
    field.classList.toggle('invalid', !ok);
    field.setAttribute('aria-invalid', String(!ok));
    if (ok) {
      state.lastValid[p.id] = { value, from: 'its last valid value' };
      values[p.id] = value;
    } else {
      const kept = state.lastValid[p.id] ??= { value: p.defaultValue, from: 'its default' };
      problems.push(`${p.name} must be a number from ${p.validMin} to ${p.validMax}; "${field.value}" is not.`);
      standIns.push(`${p.name} at ${numberText(kept.value)} (${kept.from})`);
      values[p.id] = kept.value;
    }
  }
  for (const s of effectSwitches) values[s.id] = $(s.id).checked;
  for (const r of ratioSettings) {
    const field = $(r.id);
    const ratio = parseAspect(field.value);
    field.classList.toggle('invalid', !ratio);
    field.setAttribute('aria-invalid', String(!ratio));
    if (ratio) {
      state.lastValid[r.id] = { value: ratio, from: 'its last valid value' };
      values[r.id] = ratio;
    } else {
      const kept = state.lastValid[r.id] ??= { value: r.defaultValue, from: 'its default' };
      problems.push(`${r.name} must be a ratio N/D of positive whole numbers, such as 16/15; "${field.value}" is not.`);
      standIns.push(`${r.name} at ${kept.value.num}/${kept.value.den} (${kept.from})`);
      values[r.id] = kept.value;
    }
  }
  return { values, problems, standIns };
}

function showMessage(read) {
  const texts = [...state.addressNotes];
  if (read.problems.length) texts.push(`${read.problems.join(' ')} The picture shows ${read.standIns.join(', ')}.`);
  if (texts.length) {
    say(texts.join(' '), 'error');
  } else if ($('message').className === 'error') {
    say('');
  }
}

// What the page is to render now: the controls' values (at the clip's frame, with its keys).
function wanted(moving) {
  const read = readValues();
  showMessage(read);
  let values = read.values;
  if (state.source.kind === 'frame') values = valuesAtFrame(values, state.tracks, state.source.frame);
  return { source: state.source, values, draft: values.draft || moving, moving };
}

function needsRestart(source) {
  const memory = state.renderer.memory || 0;
  return state.renderer.inWorker && memory > keptMemoryFloor && memory > keptMemoryFactor * source.width * source.height * 12;
}

async function send(request) {
  state.inFlight = request;
  document.body.dataset.pending = 'yes';
  const source = request.source;
  if (source.generation !== state.sentGeneration && needsRestart(source)) {
    state.renderer.stop();
    state.renderer = await startRenderer(state.threads);
    state.sentGeneration = -1;
  }
  const message = { op: 'render', values: request.values, draft: request.draft };
  const transfer = [];
  if (source.generation !== state.sentGeneration) {
    if (source.kind === 'pattern') {
      message.input = { width: source.width, height: source.height, pattern: true };
    } else {
      const copy = source.pixels.slice().buffer;
      message.input = { width: source.width, height: source.height, pixels: copy };
      transfer.push(copy);
    }
    state.sentGeneration = source.generation;
  }
  startProgress(request);
  let answer;
  try {
    answer = await state.renderer.request(message, transfer);
  } catch (error) {
    answer = { ok: false, error: `The renderer stopped: ${error.message}.` };
    state.renderer = await startRenderer(state.threads).catch(() => state.renderer);
    state.sentGeneration = -1;
  }
  stopProgress();
  state.inFlight = null;
  if (answer.memory) state.renderer.memory = answer.memory;
  if (answer.ok) {
    accept(request, answer);
  } else {
    // The renderer keeps the picture it had; the page goes back to the one on screen.
    say(`${answer.error} The page keeps the picture it had.`, 'error');
    state.sentGeneration = -1;
    if (state.shown && state.source === source) {
      state.source = state.shown.source;
      showSourceName(state.source);
    }
  }
  if (state.next) {
    const next = state.next;
    state.next = null;
    send(next);
    return;
  }
  // A picture still being read is on its way too: its render is yet to be asked for.
  document.body.dataset.pending = state.awaitingFrame || state.reading > 0 ? 'yes' : 'no';
}

function request(moving) {
  if (!state.renderer || !state.source) return;
  const r = wanted(moving);
  if (state.inFlight) state.next = r;
  else send(r);
}

// A slider moves: a draft at once (or as soon as the renderer is free), the chosen quality when
// the hand has rested a moment or lets go.
function scheduleRender(moving) {
  clearTimeout(state.fullTimer);
  document.body.dataset.scheduled = moving ? 'yes' : 'no';
  if (moving) {
    state.fullTimer = setTimeout(() => {
      document.body.dataset.scheduled = 'no';
      request(false);
    }, 300);
  }
  request(moving);
}

function accept(request, answer) {
  const source = request.source;
  if (source.kind === 'pattern' && answer.patternInput) source.pixels = new Uint8Array(answer.patternInput);
  state.shown = {
    source, values: request.values, draft: request.draft, moving: request.moving,
    output: new Uint8Array(answer.output), frei0r: answer.frei0r, ms: answer.ms, threads: answer.threads,
  };
  state.msPerPixel[request.draft ? 'draft' : 'high'] = answer.ms / (source.width * source.height);
  state.renders++;
  state.showBefore = $('before').checked && !request.moving;
  show();
  $('timing').textContent = `${answer.ms.toFixed(1)} ms, ${request.draft ? 'draft' : 'high quality'}, ` +
    `${source.width} × ${source.height}, ${answer.threads} thread(s)`;
  document.body.dataset.quality = request.draft ? 'draft' : 'high';
  document.body.dataset.renders = String(state.renders);
  document.body.dataset.memory = String(answer.memory);
  if (source.kind === 'frame') {
    document.body.dataset.frame = String(source.frame);
    document.body.dataset.clipShown = String(Number(document.body.dataset.clipShown || 0) + 1);
  }
  updateCommands();
  // Save writes what is on screen; a draft drawn while a slider moves is not what the values ask for.
  $('save').disabled = request.moving && !request.values.draft;
}

function show() {
  const shown = state.shown;
  if (!shown) return;
  const { width, height } = shown.source;
  const canvas = $('view');
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const bytes = state.showBefore ? shown.source.pixels : shown.output;
  canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length), width, height), 0, 0);
  $('before').checked = state.showBefore;
  canvas.setAttribute('aria-label', pictureDescription(shown));
}

function sourceName(source) {
  if (source.kind === 'pattern') return 'the built-in test pattern';
  if (source.kind === 'frame') return `frame ${source.frame} of ${source.name}`;
  return source.name;
}

function pictureDescription(shown) {
  const v = shown.values;
  const what = state.showBefore ? 'Before the effect' : 'Through the effect';
  return `${what}: ${sourceName(shown.source)}, ${shown.source.width} × ${shown.source.height}` +
    (state.showBefore ? '' : `; ${effectParams.map((p) => `${p.name} ${numberText(v[p.id])} ${p.unit}`)
      .concat(effectSwitches.filter((s) => s.keyable).map((s) => `${s.name} ${v[s.id] ? 'on' : 'off'}`),
        ratioSettings.map((r) => `${r.name} ${v[r.id].num}/${v[r.id].den}`)).join(', ')}, ` +
      `${shown.draft ? 'draft' : 'high quality'}`);
}

function updateCommands() {
  const shown = state.shown;
  const f = shown.frei0r;
  const frei0rValue = (index) => f[index];
  const source = shown.source;
  let text;
  if (source.kind === 'frame') {
    text = clipCommandLines(shown.values, source, state.tracks, readValues().values, state.clip);
  } else {
    text = commandLines(shown.values, source.kind === 'pattern' ? null : source.name,
      { width: source.width, height: source.height }, frei0rValue);
    if (source.width % 16 !== 0) text += '\n# ffmpeg 5.1 shears frames whose width is not a multiple of 16 (see docs/editors.md)';
  }
  if (shown.moving) text = '# a draft while the slider moves; the full render follows\n' + text;
  $('commands').value = text;
}

// The clip's commands: the keyed sequence from the movie, and the frame on screen from the
// page's own decode of it (Before, then Save PNG), which the browser's colour conversion makes
// a little different from ffmpeg's.
function clipCommandLines(values, source, tracks, controls, clip) {
  const from = Number($('range-from').value) || 0;
  const to = Number($('range-to').value) || 0;
  const options = sequenceOptions(controls, tracks, effectParams).join(' ');
  const movie = shellQuote(source.name);
  // tesselon-render reads these movies itself; others come through a pipe from ffmpeg, whose
  // frames it numbers from the first of --frames.
  const sequence = /\.(avi|mov|qt|mp4|m4a|3gp|3g2|mj2|m4v|mpg)$/i.test(source.name)
    ? `tesselon-render --depth 8 ${movie} -o out/frame.####.png --frames ${from}-${to} ${options}`
    : `ffmpeg -nostdin -loglevel error -i ${movie} -vf "select=between(n\\,${from}\\,${to})" -fps_mode passthrough ` +
      `-f rawvideo -pix_fmt rgba - |\n  tesselon-render - --raw ${source.width}x${source.height} -o out/frame.####.png --frames ${from} ${options}`;
  return ['mkdir -p out',
    `# frames ${from} to ${to} of the movie with the keys (frame 0 is the movie's first)`,
    sequence,
    `# frame ${source.frame} as the page decoded it: Before, then Save PNG (tesselon-input.png)`,
    `tesselon-render --depth 8 tesselon-input.png -o out/tesselon.####.png --frames ${source.frame} ${options}`,
  ].join('\n');
}

function startProgress(request) {
  clearTimeout(state.progressTimer);
  const started = performance.now();
  const { width, height } = request.source;
  const expected = state.msPerPixel[request.draft ? 'draft' : 'high'] * width * height;
  const tick = () => {
    const elapsed = performance.now() - started;
    const bar = $('progress');
    bar.hidden = false;
    if (expected > 0) bar.value = Math.min(elapsed / expected, 0.99);
    else bar.removeAttribute('value');
    $('progress-text').textContent = `Rendering ${width} × ${height}, ${request.draft ? 'draft' : 'high quality'}: ` +
      `${(elapsed / 1000).toFixed(1)} s` + (expected > 0 ? ` of about ${(expected / 1000).toFixed(1)} s` : '');
    state.progressTimer = setTimeout(tick, 100);
  };
  state.progressTimer = setTimeout(tick, 500);
}

function stopProgress() {
  clearTimeout(state.progressTimer);
  $('progress').hidden = true;
  $('progress-text').textContent = '';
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
      valueEdited(p.id);
      scheduleRender(true);
    });
    slider.addEventListener('change', () => scheduleRender(false));
    number.addEventListener('change', () => {
      const value = Number(number.value);
      if (Number.isFinite(value)) slider.value = String(Math.min(Math.max(value, p.sliderMin), p.sliderMax));
      valueEdited(p.id);
      scheduleRender(false);
    });
  }
  for (const s of effectSwitches) {
    const row = document.createElement('div');
    row.className = 'value';
    row.innerHTML = `<label title="${s.help}"><input type="checkbox" id="${s.id}"${s.defaultValue ? ' checked' : ''}> ${s.label}</label>`;
    box.appendChild(row);
  }
  for (const r of ratioSettings) {
    const row = document.createElement('div');
    row.className = 'value';
    const initial = `${r.defaultValue.num}/${r.defaultValue.den}`;
    row.innerHTML = `<label for="${r.id}" title="${r.help}">${r.label}</label>
      <input type="text" id="${r.id}" value="${initial}" list="${r.id}-suggestions" size="8">
      <datalist id="${r.id}-suggestions">${r.suggestions.map((text) => `<option value="${text}">`).join('')}</datalist>`;
    box.appendChild(row);
  }
  for (const id of effectSwitches.concat(ratioSettings).map((c) => c.id)) {
    $(id).addEventListener('change', () => {
      valueEdited(id);
      scheduleRender(false);
    });
  }
}

// Values from the address, with what could not be taken from it named in the message.
function applyAddress() {
  const address = readAddress(query, { numbers: effectParams, switches: effectSwitches, ratios: ratioSettings },
    navigator.hardwareConcurrency);
  for (const [id, text] of Object.entries(address.fields)) {
    if (ratioSettings.some((r) => r.id === id)) {
      $(id).value = text;
    } else {
      $(id + '-number').value = text;
      $(id + '-slider').value = text;
    }
  }
  for (const [id, on] of Object.entries(address.switches)) $(id).checked = on;
  state.addressNotes = address.notes;
  return address.threads;
}

// A change by hand: the address's notes have been read, and a keyed value gets a key here.
function valueEdited(id) {
  state.addressNotes = [];
  if (state.clip && state.source.kind === 'frame' && state.tracks[id]) {
    const read = readValues().values;
    const value = keyableSwitch(id) ? (read[id] ? 1 : 0) : read[id];
    setKey(state.tracks, id, state.source.frame, value);
    showKeys();
  }
}

function useSource(source) {
  source.generation = ++state.generation;
  state.source = source;
  showSourceName(source);
}

function showSourceName(source) {
  $('picture-name').textContent = source.kind === 'pattern' ? `Built-in test pattern, ${source.width} × ${source.height}`
    : source.kind === 'frame' ? `${source.name}, ${source.width} × ${source.height}, frame ${source.frame}`
    : `${source.name}, ${source.width} × ${source.height}`;
}

function usePattern() {
  stopClip();
  useSource({ kind: 'pattern', name: null, width: 1920, height: 1080, pixels: null });
  request(false);
}

function tooLarge(name, width, height) {
  return new Error(`${name} is ${width} × ${height} pixels; the page takes pictures of up to 64 megapixels (8192 × 8192).`);
}

// A picture from the file chooser or a drop: its size checked (from a PNG's header before it is
// decoded), decoded by the browser, its straight RGBA bytes handed to the renderer.
async function usePicture(file) {
  // Pending from here: the picture is read and decoded before its render is asked for, also
  // when a render of the old picture ends meanwhile.
  state.reading++;
  document.body.dataset.pending = 'yes';
  let failed = false;
  try {
    if (file.type.startsWith('video/') || /\.(mp4|m4v|mov|webm|mkv|ogv)$/i.test(file.name)) {
      await useClip(file);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const declared = pngSize(bytes);
    if (declared && declared.width * declared.height > maxPixels) throw tooLarge(file.name, declared.width, declared.height);
    let bitmap;
    try {
      bitmap = await createImageBitmap(new Blob([bytes]), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    } catch (error) {
      throw new Error(`${file.name} could not be read as a picture (${error.message || error.name}). PNG, JPEG, WebP and GIF files can be read.`);
    }
    const { width, height } = bitmap;
    if (width * height > maxPixels) {
      bitmap.close();
      throw tooLarge(file.name, width, height);
    }
    const scratch = document.createElement('canvas');
    scratch.width = width;
    scratch.height = height;
    const context = scratch.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const pixels = new Uint8Array(context.getImageData(0, 0, width, height).data.buffer);
    stopClip();
    useSource({ kind: 'picture', name: file.name, width, height, pixels });
    state.addressNotes = [];
    request(false);
  } catch (error) {
    say(error.message + ' The page keeps the picture it had.', 'error');
    failed = true;
  } finally {
    state.reading--;
    if (failed && !state.inFlight && state.reading === 0) document.body.dataset.pending = 'no';
  }
}

async function useClip(file) {
  const clip = state.clip ??= createClip($('video'), {
    frame: (pixels, width, height, frame, playing, sought) => {
      if (!state.clipActive) return;  // a picture or the pattern has taken the clip's place
      if (playing || sought) state.awaitingFrame = false;  // a seek's own frame, or playing on
      if (width * height > maxPixels) {
        say(tooLarge(clip.name, width, height).message, 'error');
        return;
      }
      useSource({ kind: 'frame', name: clip.name, width, height, pixels: new Uint8Array(pixels.buffer), frame });
      showFrameControls();
      request(playing);
    },
    // A seek's frame is on its way: the page is not done until it is rendered.
    seeking: () => {
      if (!state.clipActive) return;
      state.awaitingFrame = true;
      document.body.dataset.pending = 'yes';
    },
    changed: () => showClipTiming(),
  });
  state.tracks = {};
  showKeys();
  $('clip').hidden = false;
  state.clipActive = true;
  $('frame').value = '0';
  try {
    await clip.open(file);
  } catch (error) {
    // No clip then: the bar goes, and the picture on screen stays.
    stopClip();
    throw error;
  }
  $('range-from').value = '0';
  $('range-to').value = String(clip.frames - 1);
}

function stopClip() {
  if (!state.clip) return;
  state.clipActive = false;
  state.awaitingFrame = false;
  state.clip.pause();
  $('clip').hidden = true;
}

function showClipTiming() {
  const clip = state.clip;
  $('frame').max = String(Math.max(clip.frames - 1, 0));
  $('frame-count').textContent = `of ${clip.frames} (0 to ${clip.frames - 1})`;
  $('clip-rate').value = rateText(clip.rate);
  $('clip-rate-source').textContent = { file: 'from the file', estimated: 'estimated while playing', typed: 'as typed',
    assumed: 'assumed: the file does not say; type it' }[clip.rateSource];
}

function showFrameControls() {
  const frame = state.source.frame;
  // The timeline follows the clip while it plays; when paused it is the hand's (keys pressed
  // on it in a row are not undone by the frames they asked for arriving one by one).
  if (state.clip.playing || state.clip.timelineFollows) {
    $('frame').value = String(frame);
    state.clip.timelineFollows = state.clip.playing;
  }
  $('frame-number').textContent = String(frame);
  $('play').textContent = state.clip.playing ? 'Pause' : 'Play';
  // A keyed value's controls show its value at this frame.
  for (const [id, keys] of Object.entries(state.tracks)) {
    if (keyableSwitch(id)) {
      $(id).checked = keyedValueAt(keys, frame, true) !== 0;
    } else {
      const value = keyedValueAt(keys, frame, false);
      $(id + '-number').value = String(value);
      $(id + '-slider').value = String(value);
    }
  }
}

function keyedName(id) {
  return effectParams.concat(effectSwitches).find((p) => p.id === id).name;
}

function showKeys() {
  const list = $('key-list');
  list.textContent = '';
  for (const [id, keys] of Object.entries(state.tracks)) {
    for (const key of keys) {
      const item = document.createElement('li');
      const go = document.createElement('button');
      go.type = 'button';
      go.textContent = `${keyedName(id)}: frame ${key.frame}, ${keyableSwitch(id) ? (key.value ? 'on' : 'off') : numberText(key.value)}`;
      go.addEventListener('click', () => {
        $('frame').value = String(key.frame);
        state.clip.seek(key.frame);
      });
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'Remove';
      remove.setAttribute('aria-label', `Remove the key of ${keyedName(id)} at frame ${key.frame}`);
      remove.addEventListener('click', () => {
        removeKey(state.tracks, id, key.frame);
        showKeys();
        request(false);
      });
      item.append(go, ' ', remove);
      list.appendChild(item);
    }
  }
  // The keys as marks on the timeline, over the frame slider.
  const marks = $('timeline-marks');
  marks.textContent = '';
  const last = Math.max(Number($('frame').max) || 0, 1);
  for (const keys of Object.values(state.tracks)) {
    for (const key of keys) {
      const mark = document.createElement('span');
      mark.style.left = `${(100 * key.frame) / last}%`;
      marks.appendChild(mark);
    }
  }
}

function startClipControls() {
  const select = $('key-param');
  for (const id of effectParams.map((p) => p.id).concat(effectSwitches.filter((s) => s.keyable).map((s) => s.id))) {
    const option = document.createElement('option');
    option.value = id;
    option.textContent = keyedName(id);
    select.appendChild(option);
  }
  $('add-key').addEventListener('click', () => {
    if (!state.source || state.source.kind !== 'frame') return;
    const id = select.value;
    const values = readValues().values;
    setKey(state.tracks, id, state.source.frame, keyableSwitch(id) ? (values[id] ? 1 : 0) : values[id]);
    showKeys();
    request(false);
  });
  $('play').addEventListener('click', () => (state.clip.playing || !$('video').paused ? state.clip.pause() : state.clip.play()));
  $('frame').addEventListener('input', () => state.clip.seek(Number($('frame').value)));
  $('clip-rate').addEventListener('change', () => {
    const rate = parseRate($('clip-rate').value);
    if (rate) state.clip.setRate(rate);
    else say(`Frames a second must be a number such as 25 or a ratio such as 30000/1001; "${$('clip-rate').value}" is not.`, 'error');
  });
  for (const id of ['range-from', 'range-to']) $(id).addEventListener('change', () => state.shown && updateCommands());
  $('video').addEventListener('play', () => ($('play').textContent = 'Pause'));
  $('video').addEventListener('pause', () => ($('play').textContent = 'Play'));
  $('video').addEventListener('ended', () => ($('play').textContent = 'Play'));
}

async function savePng() {
  const shown = state.shown;
  if (!shown) return;
  const before = state.showBefore;
  const bytes = before ? shown.source.pixels : shown.output;
  const file = await encodePng(bytes, shown.source.width, shown.source.height);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([file], { type: 'image/png' }));
  link.download = before ? 'tesselon-input.png' : 'tesselon.png';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

async function start() {
  // The module starts first: the controls are built from its description of the parameters. Only
  // the address's threads are needed for it; the address is read whole once the controls exist.
  const bounded = boundedThreads(readAddress(query, null, navigator.hardwareConcurrency).threads,
    navigator.hardwareConcurrency, poolLimit);
  state.threads = bounded.threads;
  try {
    state.renderer = await startRenderer(state.threads);
  } catch (error) {
    say(`The WebAssembly module could not be started: ${error.message}. Open the page from a web server ` +
        '(see docs/web.md) if the browser refuses it as a file.', 'error');
    return;
  }
  $('version').textContent = `Version ${state.renderer.version}`;
  useEffectParameters(state.renderer.parameters);
  buildControls();
  startClipControls();
  applyAddress();
  if (bounded.note) state.addressNotes.push(bounded.note);
  $('isolation').textContent = (self.crossOriginIsolated
    ? `cross-origin isolated: ${state.renderer.threads} thread(s)` : 'not cross-origin isolated: one thread') +
    (state.renderer.inWorker ? ', rendering in a worker' : ', rendering on the page (no worker for a page opened as a file)');
  usePattern();
  const file = $('file');
  file.addEventListener('change', () => {
    if (file.files.length) usePicture(file.files[0]);
    // Cleared, so that the same file chosen again is read again.
    file.value = '';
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
