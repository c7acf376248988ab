// A movie played through the effect: the browser's <video> decodes it, each frame it presents is
// read back from a canvas and handed to the page (which renders a draft while the clip plays and
// the chosen quality when it is paused), and the frame's number is the movie's own, from frame
// 0, as ffmpeg and tesselon-render count them.
'use strict';

// The frame rate and frame count an MP4 (or MOV) file declares for its video track, from the
// track's time scale and its table of sample durations; null for other files. Only the boxes on
// the way are read, so a long movie is not read whole.
async function mp4Timing(file) {
  const read = async (at, length) => new DataView(await file.slice(at, at + length).arrayBuffer());
  const type = (view, at) => String.fromCharCode(view.getUint8(at), view.getUint8(at + 1), view.getUint8(at + 2), view.getUint8(at + 3));
  // The top-level boxes, for the movie box.
  let moov = null;
  for (let at = 0; at + 8 <= file.size && !moov;) {
    const head = await read(at, 16);
    let size = head.getUint32(0);
    let header = 8;
    if (size === 1 && head.byteLength >= 16) {
      size = Number(head.getBigUint64(8));
      header = 16;
    } else if (size === 0) {
      size = file.size - at;
    }
    if (size < header) return null;
    if (type(head, 4) === 'moov') {
      if (size > 256 * 1024 * 1024) return null;
      moov = await read(at + header, size - header);
    }
    at += size;
  }
  if (!moov) return null;
  const children = (view, from, to) => {
    const boxes = [];
    for (let at = from; at + 8 <= to;) {
      const size = view.getUint32(at);
      if (size < 8 || at + size > to) break;
      boxes.push({ type: type(view, at + 4), from: at + 8, to: at + size });
      at += size;
    }
    return boxes;
  };
  const child = (view, box, name) => children(view, box.from, box.to).find((b) => b.type === name);
  for (const trak of children(moov, 0, moov.byteLength).filter((b) => b.type === 'trak')) {
    const mdia = child(moov, trak, 'mdia');
    const hdlr = mdia && child(moov, mdia, 'hdlr');
    if (!hdlr || type(moov, hdlr.from + 8) !== 'vide') continue;
    const mdhd = child(moov, mdia, 'mdhd');
    const minf = child(moov, mdia, 'minf');
    const stbl = minf && child(moov, minf, 'stbl');
    const stts = stbl && child(moov, stbl, 'stts');
    if (!mdhd || !stts) return null;
    const timescale = moov.getUint32(mdhd.from + (moov.getUint8(mdhd.from) === 1 ? 20 : 12));
    const entries = moov.getUint32(stts.from + 4);
    let frames = 0;
    let common = { count: 0, delta: 0 };
    for (let i = 0; i < entries; i++) {
      const count = moov.getUint32(stts.from + 8 + i * 8);
      const delta = moov.getUint32(stts.from + 12 + i * 8);
      frames += count;
      if (count > common.count) common = { count, delta };
    }
    if (!timescale || !common.delta) return null;
    const gcd = (a, b) => (b ? gcd(b, a % b) : a);
    const g = gcd(timescale, common.delta);
    return { rate: { num: timescale / g, den: common.delta / g }, frames };
  }
  return null;
}

// "25", "30000/1001" or "29.97" as { num, den }, or null.
function parseRate(text) {
  const ratio = /^\s*(\d{1,9})\s*\/\s*(\d{1,9})\s*$/.exec(text);
  if (ratio) {
    const num = Number(ratio[1]);
    const den = Number(ratio[2]);
    return num > 0 && den > 0 && num / den <= 1000 ? { num, den } : null;
  }
  const value = Number(text);
  if (!(value > 0 && value <= 1000) || String(text).trim() === '') return null;
  return { num: Math.round(value * 1000), den: 1000 };
}

function rateText(rate) {
  return rate.den === 1 ? String(rate.num) : `${rate.num}/${rate.den}`;
}

// The clip's player. hooks.frame(pixels, width, height, frame, playing, sought) takes each frame the
// page is to render (the page keeps only the newest while it renders one, so the frames in
// between are left out); hooks.seeking() is told that a frame is on its way; hooks.changed() is
// told of a new frame count or rate.
function createClip(video, hooks) {
  const clip = {
    file: null,
    name: '',
    rate: { num: 25, den: 1 },
    rateSource: 'assumed',
    frames: 0,
    frame: 0,
    playing: false,
    presented: 0,
    intervals: [],
  };
  const scratch = document.createElement('canvas');
  let context = null;

  const frameOf = (mediaTime) => Math.max(0, Math.round(mediaTime * clip.rate.num / clip.rate.den));

  function grab(playing, sought = false) {
    const width = video.videoWidth;
    const height = video.videoHeight;
    if (!width || !height) return;
    if (scratch.width !== width || scratch.height !== height || !context) {
      scratch.width = width;
      scratch.height = height;
      context = scratch.getContext('2d', { willReadFrequently: true });
    }
    context.drawImage(video, 0, 0, width, height);
    const pixels = context.getImageData(0, 0, width, height).data;
    hooks.frame(pixels, width, height, clip.frame, playing, sought);
  }

  let lastMediaTime = -1;
  function onPresented(now, metadata) {
    video.requestVideoFrameCallback(onPresented);
    // While it plays, the steps between presented frames tell a rate the file did not.
    if (clip.rateSource !== 'file' && lastMediaTime >= 0 && metadata.presentedFrames === clip.presented + 1) {
      const step = metadata.mediaTime - lastMediaTime;
      if (step > 0) clip.intervals.push(step);
      if (clip.intervals.length >= 8 && clip.rateSource === 'assumed') {
        const sorted = [...clip.intervals].sort((a, b) => a - b);
        const perSecond = 1 / sorted[sorted.length >> 1];
        clip.rate = parseRate(perSecond.toFixed(3)) || clip.rate;
        clip.rateSource = 'estimated';
        clip.frames = Math.max(1, Math.round(video.duration * clip.rate.num / clip.rate.den));
        hooks.changed();
      }
    }
    clip.presented = metadata.presentedFrames;
    lastMediaTime = metadata.mediaTime;
    clip.frame = Math.min(frameOf(metadata.mediaTime), Math.max(clip.frames - 1, 0));
    clip.playing = !video.paused;
    if (!clip.playing && grabbedAfter === seeks) return;  // this seek's frame was taken when it ended
    // Taken while the page still renders the one before: it waits as the page's next request,
    // so that reading it back overlaps the render (a later frame takes its place).
    grab(clip.playing);
  }

  // A seek while paused may present no new frame to the callback above (the frame it lands on
  // can be the one shown already), so its end takes the frame too, once a seek.
  let seeks = 0;
  let grabbedAfter = -1;
  video.addEventListener('seeking', () => {
    seeks++;
    hooks.seeking();
  });
  video.addEventListener('seeked', () => {
    if (!video.paused || grabbedAfter === seeks) return;
    clip.frame = Math.min(Math.floor(video.currentTime * clip.rate.num / clip.rate.den), Math.max(clip.frames - 1, 0));
    clip.playing = false;
    grabbedAfter = seeks;
    grab(false, true);
  });

  clip.open = async (file) => {
    clip.file = file;
    clip.name = file.name;
    const timing = await mp4Timing(file).catch(() => null);
    clip.rate = timing ? timing.rate : { num: 25, den: 1 };
    clip.rateSource = timing ? 'file' : 'assumed';
    clip.intervals = [];
    const url = URL.createObjectURL(file);
    await new Promise((resolve, reject) => {
      video.onloadeddata = resolve;
      video.onerror = () => reject(new Error(`${file.name} could not be played by this browser ` +
        `(${video.error ? video.error.message || 'code ' + video.error.code : 'unknown error'}).`));
      video.src = url;
    }).finally(() => {
      video.onloadeddata = null;
      video.onerror = null;
    }).catch((error) => {
      URL.revokeObjectURL(url);
      throw error;
    });
    clip.frames = timing ? timing.frames : Math.max(1, Math.round(video.duration * clip.rate.num / clip.rate.den));
    clip.frame = 0;
    video.requestVideoFrameCallback(onPresented);
    clip.seek(0);
    hooks.changed();
  };

  // The middle of frame f's time, so that the frame shown is f whatever the rounding.
  clip.seek = (frame) => {
    const f = Math.min(Math.max(Math.round(frame), 0), Math.max(clip.frames - 1, 0));
    hooks.seeking();  // at once: the seeking event comes a task later
    video.currentTime = (f + 0.5) * clip.rate.den / clip.rate.num;
  };
  clip.play = () => video.play();
  clip.pause = () => {
    if (!video.paused) hooks.seeking();  // the paused frame's seek follows the pause event
    video.pause();
  };
  clip.setRate = (rate) => {
    clip.rate = rate;
    clip.rateSource = 'typed';
    clip.frames = Math.max(1, Math.round(video.duration * rate.num / rate.den));
    hooks.changed();
  };
  // Paused: the frame at the paused time, sought to its middle, so that the frame taken is the
  // one its number names (the picture drawn at the moment of the pause may already be the next).
  video.addEventListener('pause', () => {
    clip.playing = false;
    clip.timelineFollows = true;
    clip.seek(Math.floor(video.currentTime * clip.rate.num / clip.rate.den));
  });
  return clip;
}

if (typeof module !== 'undefined') module.exports = { mp4Timing, parseRate, rateText };
