// The renders, away from the page's main thread: this script is a worker's (render-worker.js
// starts it there) and, where the browser gives no worker (a page opened as a file), the page's
// own fallback. It loads the module, keeps one picture's session (input and output frames and a
// renderer), and answers each request with the rendered frame, so that the page stays responsive
// while a large picture renders.
//
// Requests: { id, op: 'start', threads }, answered with the module's description of the effect's
// parameters ({ id, ok, threads, memory, parameters }), and { id, op: 'render', input?, values, draft }, where input is { width, height,
// pixels: ArrayBuffer } for a picture or { width, height, pattern: true } for the built-in test
// pattern, given only when the picture changes. The answer: { id, ok, error?, ms, output:
// ArrayBuffer, patternInput?: ArrayBuffer, frei0r: {index: text}, threads, memory }.
// The answer to start also holds the release's version (version).
'use strict';

function tesselonRenderService(loadModule) {
  let M = null;
  let threads = 1;
  let parameters = [];  // the module's description of the effect's parameters and render settings
  let effect = [];      // the effect's parameters, in the order tesselon_render takes them
  let aspect = null;    // the pixel aspect's entry
  let session = 0;
  let width = 0;
  let height = 0;

  function errorText() {
    return M.UTF8ToString(M._tesselon_error_text());
  }

  function frame(pointer) {
    // A fresh view each time: the memory may have grown since the last one was taken.
    return M.HEAPU8.subarray(pointer, pointer + width * height * 4);
  }

  function memory() {
    return M.HEAPU8.buffer.byteLength;
  }

  // A session for the picture; the old one is let go only once the new one is had, so that a
  // picture refused for its size leaves the old picture's session working.
  function usePicture(input) {
    if (!session || input.width !== width || input.height !== height) {
      const made = M._tesselon_create(input.width, input.height, threads);
      if (!made) return errorText();
      if (session) M._tesselon_destroy(session);
      session = made;
      width = input.width;
      height = input.height;
    }
    if (input.pattern) M._tesselon_fill_test_pattern(session);
    else frame(M._tesselon_input(session)).set(new Uint8Array(input.pixels));
    return null;
  }

  function render(request) {
    let patternInput;
    if (request.input) {
      const error = usePicture(request.input);
      if (error) return { ok: false, error, memory: memory() };
      if (request.input.pattern) patternInput = frame(M._tesselon_input(session)).slice().buffer;
    }
    if (!session) return { ok: false, error: 'No picture has been given yet.', memory: memory() };
    const v = request.values;
    const started = performance.now();
    // The effect's values in the table's order (a checkbox as 0 or 1), then Draft and the
    // pixel aspect.
    const ratio = v[aspect.id];
    const status = M._tesselon_render(session, ...effect.map((p) => (p.kind === 'checkbox' ? (v[p.id] ? 1 : 0) : v[p.id])),
      request.draft ? 1 : 0, ratio.num, ratio.den);
    const ms = performance.now() - started;
    if (status !== 0) return { ok: false, error: errorText(), memory: memory() };
    const frei0rValue = (index, value) => M.UTF8ToString(M._tesselon_frei0r_value(index, value));
    const frei0r = { [aspect.frei0rIndex]: frei0rValue(aspect.frei0rIndex, ratio.num / ratio.den) };  // by frei0r's numbers
    for (const p of effect) if (p.kind !== 'checkbox') frei0r[p.frei0rIndex] = frei0rValue(p.frei0rIndex, v[p.id]);
    return {
      ok: true, ms, output: frame(M._tesselon_output(session)).slice().buffer, patternInput, frei0r,
      width, height, threads: M._tesselon_threads(session), memory: memory(),
    };
  }

  // One request in, one answer out; the answer's buffers are to be transferred.
  return async function handle(request) {
    if (request.op === 'start') {
      try {
        ({ module: M, threads } = await loadModule(request));
      } catch (error) {
        return { id: request.id, ok: false, error: error.message || String(error) };
      }
      parameters = JSON.parse(M.UTF8ToString(M._tesselon_parameters()));
      effect = parameters.filter((p) => p.role === 'effect');
      aspect = parameters.find((p) => p.kind === 'ratio');
      return { id: request.id, ok: true, threads, memory: memory(), parameters,
               version: M.UTF8ToString(M._tesselon_version()) };
    }
    const answer = render(request);
    answer.id = request.id;
    return answer;
  };
}

// The buffers of an answer, to be moved rather than copied to the page.
function tesselonTransferables(answer) {
  return [answer.output, answer.patternInput].filter((b) => b instanceof ArrayBuffer);
}

if (typeof module !== 'undefined') module.exports = { tesselonRenderService, tesselonTransferables };
