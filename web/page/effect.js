// The effect's values as the module describes them (tesselon-render --list-params lists the
// same ranges; the page test compares the two), and the command lines that render the current
// values with tesselon-render, ffmpeg and melt.
'use strict';

// The effect's number parameters, from the module's description of the effect's parameters
// (tesselon_parameters): filled by useEffectParameters when the module has started, before the
// controls are built. The ends of a valid range are held to ten significant digits, as
// tesselon-render --list-params shows them (an angle's 16.16 end, 32767.9999847..., as 32767.99998).
let effectParams = [];

function useEffectParameters(description) {
  const shown = (value) => Number(value.toPrecision(10));
  effectParams = description.filter((p) => p.kind !== 'checkbox').map((p) => ({
    id: p.id, name: p.name, unit: p.unit, sliderMin: p.sliderMin, sliderMax: p.sliderMax,
    validMin: shown(p.validMin), validMax: shown(p.validMax), defaultValue: p.defaultValue, step: p.step,
    frei0rIndex: p.frei0rIndex,
  }));
  return effectParams;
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

// values: { 'horizontal-scale', 'vertical-scale', 'tile-size', 'rotation', cutTiles, draft,
// aspect: {num, den} }; input: the picture's file name, or null for the built-in pattern;
// frei0rValue(index, effectValue): the frei0r value as text (from the module).
function commandLines(values, input, size, frei0rValue) {
  const options = effectParams.map((p) => `--${p.id} ${numberText(values[p.id])}`);
  if (!values.cutTiles) options.push('--no-cut-tiles');
  if (values.draft) options.push('--quality low');
  const { num, den } = values.aspect;
  if (num !== den) options.push(`--pixel-aspect ${num}/${den}`);
  const lines = ['mkdir -p out'];
  let picture = input === null ? 'out/pattern.png' : shellQuote(input);
  if (input === null) {
    lines.push('# the built-in test pattern (the default values leave a picture as it is)');
    lines.push('tesselon-render --depth 8 -o out/pattern.png');
  }
  lines.push(`tesselon-render --depth 8 ${options.join(' ')} ${input === null ? '' : picture + ' '}-o out/tesselon.png`
    .replace(/  +/g, ' '));
  // In frei0r's numbering: the numbers where the description puts them, Cut Tiles 4, Draft 5 and
  // Pixel Aspect 6, numbers that stay with them.
  const frei0r = [];
  for (const p of effectParams) frei0r[p.frei0rIndex] = frei0rValue(p.frei0rIndex, values[p.id]);
  frei0r[4] = values.cutTiles ? 'y' : 'n';
  frei0r[5] = values.draft ? 'y' : 'n';
  frei0r[6] = frei0rValue(6, num / den);
  if (num !== den) {
    const step = Math.round((num / den) * 65536) / 65536;
    lines.push(`# the frei0r filter holds the pixel aspect in 16.16 steps, so ${num}/${den} there is ${Number(step.toPrecision(8))}`);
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

if (typeof module !== 'undefined') module.exports = { useEffectParameters, parseAspect, commandLines, numberText, shellQuote };
