// The page's worker: the WebAssembly module (planar16.js, which comes just before this
// code in the worker's source) runs the scripts here, so that the page stays live while
// a long run goes on and Stop can end it (the page ends the whole worker and starts
// another). Each request {id, op, ...} gets any number of {id, progress: {line, lines, rgba}}
// and then one {id, reply} or {id, fault}.
"use strict";

const loaded = createPlanar16();
let session = null;
let sessionFiles = 0;  // the session's `.png` files already sent

// Copied out of the module's memory, so that the copy can be handed over whole.
const copied = (view) => view.slice();

function progressOf(id) {
  return (line, lines, rgba) => {
    const pixels = copied(rgba);
    postMessage({ id, progress: { line, lines, rgba: pixels } }, [pixels.buffer]);
  };
}

function newFiles(source, from) {
  return source.files().slice(from).map((f) => ({ kind: f.kind, path: f.path, bytes: f.bytes }));
}

function sessionReport() {
  const files = newFiles(session, sessionFiles);
  sessionFiles += files.length;
  return {
    state: session.state(), running: session.running(), status: session.status(), message: session.message(),
    nextLine: session.nextLine(), lineCount: session.lineCount(), printed: session.takePrinted(), files,
    rgba: copied(session.screenRgba()),
  };
}

function endSession() {
  if (session) session.delete();
  session = null;
  sessionFiles = 0;
}

const operations = {
  run(module, { id, bytes, name }) {
    endSession();
    const start = performance.now();
    const run = new module.Run(bytes, name, progressOf(id));
    const milliseconds = performance.now() - start;
    try {
      return {
        status: run.status(), printed: run.printed(), messages: run.messages(), lineCount: run.lineCount(),
        files: newFiles(run, 0), rgba: copied(run.screenRgba()), milliseconds,
      };
    } finally {
      run.delete();
    }
  },
  start(module, { bytes, name }) {
    endSession();
    session = new module.Session(bytes, name);
    return sessionReport();
  },
  step() {
    const ran = session.step().line;
    return { ...sessionReport(), ran };
  },
  finish(module, { id }) {
    const start = performance.now();
    const ran = session.runToEnd(progressOf(id));
    const milliseconds = performance.now() - start;
    return { ...sessionReport(), ran, milliseconds };
  },
  pointer(module, { x, y }) {
    session.movePointer(x, y);
    return { rgba: copied(session.screenRgba()) };
  },
  leave() {
    session.leavePointer();
    return { rgba: copied(session.screenRgba()) };
  },
  planes(module, { bytes }) {
    return { rgba: module.planesRgba(bytes) };
  },
  capture(module, { bytes }) {
    return module.captureScript(bytes);
  },
};

onmessage = async ({ data }) => {
  let module;
  try {
    module = await loaded;
  } catch (error) {
    postMessage({ id: data.id, fault: `the driver did not load: ${error}` });
    return;
  }
  try {
    const reply = operations[data.op](module, data);
    const transfer = [reply.rgba?.buffer, ...(reply.files ?? []).map((f) => f.bytes.buffer)].filter(Boolean);
    postMessage({ id: data.id, reply }, transfer);
  } catch (error) {
    // A fault of the module itself (out of memory, say): the session cannot go on.
    endSession();
    postMessage({ id: data.id, fault: `internal fault: ${error}` });
  }
};
