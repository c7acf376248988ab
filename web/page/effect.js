// The effect's values as the module describes them (tesselon-render --list-params lists the
// same ranges; the page test compares the two), and the command lines that render the current
// values with tesselon-render, ffmpeg and melt.
'use strict';

// The controls, from the module's description of the effect's parameters and the render
// settings (tesselon_parameters), filled by useEffectParameters when the module has started,
// before the controls are built:
// - effectParams: the effect's number parameters (a slider and a number field each);
// - effectSwitches: the checkboxes, the effect's (Cut Tiles, which a clip may key) and the render
//   settings' (Draft);
// - ratioSettings: the settings typed as N/D (Pixel Aspect).
// The ends of a valid range are held to ten significant digits, as tesselon-render
// --list-params shows them (an angle's 16.16 end, 32767.9999847..., as 32767.99998).
let effectParams = [];
let effectSwitches = [];
let ratioSettings = [];

function useEffectParameters(description) {
  const shown = (value) => Number(value.toPrecision(10));
  const label = (p) => (p.unit || p.brief ? `${p.name} (${p.unit || p.brief})` : p.name);
  effectParams = description.filter((p) => p.kind === 'slider' || p.kind === 'angle').map((p) => ({
    id: p.id, name: p.name, unit: p.unit, label: label(p), sliderMin: p.sliderMin, sliderMax: p.sliderMax,
    validMin: shown(p.validMin), validMax: shown(p.validMax), defaultValue: p.defaultValue, step: p.step,
    frei0rIndex: p.frei0rIndex,
  }));
  effectSwitches = description.filter((p) => p.kind === 'checkbox').map((p) => ({
    id: p.id, name: p.name, label: label(p), defaultValue: p.defaultValue !== 0, keyable: p.role === 'effect',
    frei0rIndex: p.frei0rIndex, help: p.help,
  }));
  ratioSettings = description.filter((p) => p.kind === 'ratio').map((p) => ({
    id: p.id, name: p.name, label: label(p), defaultValue: ratioOf(p.defaultValue),
    suggestions: p.suggestions.split(' ').filter((s) => s !== ''), frei0rIndex: p.frei0rIndex, help: p.help,
  }));
  return effectParams;
}

// The checkboxes a clip may key (the effect's own), by id.
function keyableSwitch(id) {
  return effectSwitches.some((s) => s.keyable && s.id === id);
}

// A default such as 1 as the ratio N/D that the field shows.
function ratioOf(value) {
  for (let den = 1; den <= 1000; den++) {
    const num = Math.round(value * den);
    if (num >= 1 && num / den === value) return { num, den };
  }
  return { num: 1, den: 1 };
}

// tesselon-render's options for the values other than the number parameters: an effect's
// checkbox as --no-ID when off, Draft as --quality low, a ratio as --ID N/D when it is not 1.
function settingOptions(values) {
  const options = [];
  for (const s of effectSwitches) {
    if (s.keyable && values[s.id] !== s.defaultValue) options.push(values[s.id] ? `--${s.id}` : `--no-${s.id}`);
    else if (!s.keyable && values[s.id]) options.push('--quality low');
  }
  for (const r of ratioSettings) {
    const { num, den } = values[r.id];
    if (num !== den) options.push(`--${r.id} ${num}/${den}`);
  }
  return options;
}

function rendererOptions(values) {
  return effectParams.map((p) => `--${p.id} ${numberText(values[p.id])}`).concat(settingOptions(values));
}

// "N/D" with positive integers, or null.
function parseAspect(text) {
  const match = /^\s*(\d{1,9})\s*(?:\/\s*(\d{1,9}))?\s*$/.exec(text);
  if (!match) return null;
  const num = Number(match[1]);
  const den = match[2] === undefined ? 1 : Number(match[2]);
  if (num < 1 || den < 1 || num > 2147483647 || den > 2147483647) return null;
  return { num, den };
}

// A number as typed, without exponent surprises: the shortest text that reads back as value.
function numberText(value) {
  return String(Number(value));
}

function shellQuote(text) {
  return /^[A-Za-z0-9_./:=+-]+$/.test(text) ? text : "'" + text.replace(/'/g, "'\\''") + "'";
}

// values: by the description's ids: a number for each number parameter, true or false for each
// checkbox and {num, den} for each ratio; input: the picture's file name, or null for the
// built-in pattern; frei0rValue(index, effectValue): the frei0r value as text (from the module).
function commandLines(values, input, size, frei0rValue) {
  const options = rendererOptions(values);
  const lines = ['mkdir -p out'];
  let picture = input === null ? 'out/pattern.png' : shellQuote(input);
  if (input === null) {
    lines.push('# the built-in test pattern (the default values leave a picture as it is)');
    lines.push('tesselon-render --depth 8 -o out/pattern.png');
  }
  lines.push(`tesselon-render --depth 8 ${options.join(' ')} ${input === null ? '' : picture + ' '}-o out/tesselon.png`
    .replace(/  +/g, ' '));
  // In frei0r's numbering, where the description puts each entry.
  const frei0r = [];
  for (const p of effectParams) frei0r[p.frei0rIndex] = frei0rValue(p.frei0rIndex, values[p.id]);
  for (const s of effectSwitches) frei0r[s.frei0rIndex] = values[s.id] ? 'y' : 'n';
  for (const r of ratioSettings) {
    const { num, den } = values[r.id];
    frei0r[r.frei0rIndex] = frei0rValue(r.frei0rIndex, num / den);
    if (num !== den) {
      const step = Math.round((num / den) * 65536) / 65536;
      lines.push(`# the frei0r filter holds the ${r.name.toLowerCase()} in 16.16 steps, so ${num}/${den} there is ` +
        `${Number(step.toPrecision(8))}`);
    }
  }
  lines.push(`ffmpeg -loglevel error -y -i ${picture} -vf "format=rgba,frei0r=filter_name=tesselon:filter_params=${frei0r.join('|')}"` +
    ' -frames:v 1 -update 1 out/tesselon-ffmpeg.png');
  const { width, height } = size;
  // An MLT profile of the picture's size with square pixels, so that melt scales nothing (melt
  // 7.12 crashes on a profile without a colour space).
  lines.push(`printf 'description=picture\\nwidth=${width}\\nheight=${height}\\nprogressive=1\\n` +
    `sample_aspect_num=1\\nsample_aspect_den=1\\ndisplay_aspect_num=${width}\\ndisplay_aspect_den=${height}\\n` +
    `frame_rate_num=25\\nframe_rate_den=1\\ncolorspace=709\\n' > out/picture.profile`);
  const properties = frei0r.map((v, i) => `${i}=${v === 'y' ? 1 : v === 'n' ? 0 : v}`);
  lines.push(`melt -quiet -profile out/picture.profile ${picture} in=0 out=0 -filter frei0r.tesselon ${properties.join(' ')}` +
    ' -consumer avformat:out/tesselon-melt.png vcodec=png pix_fmt=rgba an=1');
  return lines.join('\n');
}

if (typeof module !== 'undefined') {
  module.exports = { useEffectParameters, keyableSwitch, settingOptions, parseAspect, commandLines, numberText, shellQuote };
}
