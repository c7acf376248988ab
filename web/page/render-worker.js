// The page's render worker: loads the module here (the threaded one starts its pool of threads
// from this worker, so no wait for a thread ever blocks the page's main thread) and serves the
// render requests of render-service.js one after another.
'use strict';

importScripts('render-service.js');

async function loadModule(request) {
  if (request.threads > 1) {
    importScripts('tesselon-threads.js');
    // A renderer keeps threads - 1 workers for its life, and a new picture's renderer is made
    // before the old one is let go: room for both. Without a worker for each, a render would
    // wait for one forever. The threads load the module's script from its address, which a
    // worker's module cannot find for itself.
    const module = await createTesselonModule({
      threadPoolSize: 2 * (request.threads - 1),
      mainScriptUrlOrBlob: new URL('tesselon-threads.js', self.location.href).href,
    });
    return { module, threads: request.threads };
  }
  importScripts('tesselon.js');
  return { module: await createTesselonModule(), threads: 1 };
}

const handle = tesselonRenderService(loadModule);
let queue = Promise.resolve();
self.onmessage = (event) => {
  // In order, one at a time: a request waits for the one before it, the module's start included.
  queue = queue.then(async () => {
    const answer = await handle(event.data);
    self.postMessage(answer, tesselonTransferables(answer));
  });
};
