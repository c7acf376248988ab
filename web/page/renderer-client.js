// The page's side of the renders: a worker running render-service.js (render-worker.js), or,
// where the browser starts no worker (a page opened as a file), the same service on the page's
// own thread. request() sends one request and resolves with its answer; answers come in order.
'use strict';

function loadPageScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`${src} could not be loaded`));
    document.head.appendChild(script);
  });
}

async function startWorkerRenderer(threads) {
  const worker = new Worker('render-worker.js');
  const waiting = new Map();
  let nextId = 1;
  let failed = null;
  const fail = (error) => {
    failed = error;
    for (const { reject } of waiting.values()) reject(error);
    waiting.clear();
  };
  worker.onmessage = (event) => {
    const entry = waiting.get(event.data.id);
    waiting.delete(event.data.id);
    if (entry) entry.resolve(event.data);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    fail(new Error(event.message || 'the render worker stopped'));
  };
  const request = (message, transfer = []) => {
    if (failed) return Promise.reject(failed);
    const id = nextId++;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      worker.postMessage({ ...message, id }, transfer);
    });
  };
  const started = await request({ op: 'start', threads });
  if (!started.ok) {
    worker.terminate();
    throw new Error(started.error);
  }
  return {
    request, stop: () => worker.terminate(), threads: started.threads, inWorker: true, memory: started.memory,
    parameters: started.parameters, version: started.version,
  };
}

async function startPageRenderer() {
  const handle = tesselonRenderService(async () => {
    await loadPageScript('tesselon.js');
    return { module: await createTesselonModule(), threads: 1 };
  });
  let queue = Promise.resolve();
  const request = (message) => {
    const answer = queue.then(() => handle(message));
    queue = answer.catch(() => {});
    return answer;
  };
  const started = await request({ op: 'start', threads: 1 });
  if (!started.ok) throw new Error(started.error);
  return { request, stop: () => {}, threads: 1, inWorker: false, memory: started.memory, parameters: started.parameters,
           version: started.version };
}

// The renderer on `threads` threads (the threaded module needs a cross-origin isolated page).
async function startRenderer(threads) {
  const wanted = self.crossOriginIsolated ? threads : 1;
  try {
    return await startWorkerRenderer(wanted);
  } catch (error) {
    if (location.protocol !== 'file:') throw error;
    return startPageRenderer();  // a page opened as a file may start no worker
  }
}

if (typeof module !== 'undefined') module.exports = { startRenderer };
