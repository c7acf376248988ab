// Keyframes of a clip's values: per parameter a list of { frame, value } in frame order, the
// value at a frame as tesselon-render's host gives it, and the renderer's keyframe text
// (--rotation 0:0,24:90, --cut-tiles=0:1,12:0) for the sequence's command.
'use strict';

// tesselon-render gives frame f host time f at 30 frames a second, and its host interpolates
// between keys in seconds; the same arithmetic here gives the same doubles, so the same 16.16
// steps. A checkbox holds each key's value until the next key.
const rendererFramesPerSecond = 30;

function keyedValueAt(keys, frame, hold) {
  const seconds = frame / rendererFramesPerSecond;
  const first = keys[0];
  const last = keys[keys.length - 1];
  if (seconds <= first.frame / rendererFramesPerSecond) return first.value;
  if (seconds >= last.frame / rendererFramesPerSecond) return last.value;
  let next = 1;
  while (!(seconds < keys[next].frame / rendererFramesPerSecond)) next++;
  const a = keys[next - 1];
  const b = keys[next];
  if (hold) return a.value;
  const as = a.frame / rendererFramesPerSecond;
  const t = (seconds - as) / (b.frame / rendererFramesPerSecond - as);
  return a.value + (b.value - a.value) * t;
}

// tracks: { id: [{frame, value}] }; a key at a frame already keyed replaces it.
function setKey(tracks, id, frame, value) {
  const keys = (tracks[id] ||= []);
  const at = keys.findIndex((k) => k.frame >= frame);
  if (at === -1) keys.push({ frame, value });
  else if (keys[at].frame === frame) keys[at].value = value;
  else keys.splice(at, 0, { frame, value });
}

function removeKey(tracks, id, frame) {
  const keys = tracks[id];
  if (!keys) return;
  const at = keys.findIndex((k) => k.frame === frame);
  if (at !== -1) keys.splice(at, 1);
  if (!keys.length) delete tracks[id];
}

// The values at a frame: the controls' values, with each keyed parameter's from its keys (a
// checkbox's held from key to key).
function valuesAtFrame(values, tracks, frame) {
  const out = { ...values };
  for (const [id, keys] of Object.entries(tracks)) {
    out[id] = keyableSwitch(id) ? keyedValueAt(keys, frame, true) !== 0 : keyedValueAt(keys, frame, false);
  }
  return out;
}

// The renderer's options for the keyed sequence: FRAME:VALUE lists for keyed parameters and
// the controls' values for the others.
function sequenceOptions(values, tracks, params) {
  const options = params.map((p) => {
    const keys = tracks[p.id];
    const text = keys ? keys.map((k) => `${k.frame}:${String(Number(k.value))}`).join(',') : String(Number(values[p.id]));
    return `--${p.id} ${text}`;
  });
  // A keyed checkbox as --ID=FRAME:0|1,...; the rest as the controls have them.
  const unkeyed = { ...values };
  for (const [id, keys] of Object.entries(tracks)) {
    if (!keyableSwitch(id)) continue;
    options.push(`--${id}=${keys.map((k) => `${k.frame}:${k.value ? 1 : 0}`).join(',')}`);
    unkeyed[id] = effectSwitches.find((s) => s.id === id).defaultValue;
  }
  return options.concat(settingOptions(unkeyed));
}

if (typeof module !== 'undefined') module.exports = { keyedValueAt, setKey, removeKey, valuesAtFrame, sequenceOptions };
