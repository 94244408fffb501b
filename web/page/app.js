// The page: the editor, the examples, Run and the step mode over the WebAssembly module
// (which runs in a worker, web/page/worker.js), the screen on a canvas, what the calls
// print, and files opened or dropped: call scripts and captures, replayed byte for byte,
// and planes files, shown as the screen.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const ui = {
    example: $("example"), open: $("open"), openButton: $("open-button"), run: $("run"), step: $("step"), play: $("play"),
    finish: $("finish"), stop: $("stop"), edit: $("edit"), save: $("save"), status: $("status"), name: $("script-name"),
    editor: $("editor"), gutter: $("gutter"), mark: $("line-mark"), listing: $("listing"), canvas: $("screen"),
    output: $("output"), files: $("files"), drop: $("drop"),
  };
  const context = ui.canvas.getContext("2d", { willReadFrequently: true });
  const kUntitled = "untitled.calls";
  const kDraftKey = "planar16.draft";
  // A planes file (`planar16 run --planes`, PLANES.BIN): 4 planes of 131072 bytes.
  const kPlanesFileBytes = 4 * 131072;

  // Where the editor's script came from: `text` as the editor showed it then (null: no
  // file or example, a draft), `bytes` the file's own (null for an example), `name` the
  // name messages give it while it is as loaded and `editedName` once it is changed.
  let source = { name: kUntitled, editedName: kUntitled, text: "", bytes: null };
  let screenName = kUntitled;  // what Save PNG names the picture after
  let session = null;          // the stepped session's last report; null: none in the worker
  let restarted = false;       // the session began again after one had ended
  let playing = false;
  let longRun = false;         // a Run or a Finish is going on
  let lastRan = 0;             // the line the last step ran
  let progressLine = null;     // how far the long run has got: {line, lines}
  const fileUrls = [];         // the offered files' object URLs, freed with their run

  const edited = () => ui.editor.value !== source.text;
  const scriptName = () => (edited() ? source.editedName : source.name);

  // The bytes that run: the file's own while the editor shows it unchanged, else the
  // editor's text as UTF-8.
  const scriptBytes = () => (!edited() && source.bytes ? source.bytes : new TextEncoder().encode(ui.editor.value));

  // ---- The worker ----
  // Started from a Blob of its source (planar16-worker.js), so that the page also works
  // opened from the disk. Stop ends it and starts another: a run in WebAssembly cannot
  // be interrupted, and a worker ends at once.
  const workerUrl = URL.createObjectURL(new Blob([PLANAR16_WORKER_SOURCE], { type: "text/javascript" }));
  let worker = null;
  let workerFault = null;  // why the worker could not start, if it could not
  let nextId = 1;
  const pending = new Map();  // id -> {resolve, reject, progress}

  class Stopped extends Error {}

  function startWorker() {
    worker = new Worker(workerUrl);
    worker.onmessage = ({ data }) => {
      const request = pending.get(data.id);
      if (!request) return;
      if (data.progress) {
        request.progress?.(data.progress);
        return;
      }
      pending.delete(data.id);
      showPending();
      if (data.fault) request.reject(new Error(data.fault));
      else request.resolve(data.reply);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      workerFault = new Error(`the driver did not load: ${event.message}`);
      failPending(workerFault);
    };
  }

  function failPending(error) {
    for (const request of pending.values()) request.reject(error);
    pending.clear();
    showPending();
  }

  // For the test: how many actions and requests to the worker have not ended yet.
  let actions = 0;
  const showPending = () => { document.body.dataset.pending = pending.size + actions; };

  function request(op, fields = {}, progress = undefined) {
    if (workerFault) return Promise.reject(workerFault);
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject, progress });
      showPending();
      worker.postMessage({ id, op, ...fields });
    });
  }

  // ---- The screen, the status, the output ----
  function setStatus(text, run) {
    ui.status.textContent = text;
    ui.status.dataset.run = run;
  }

  function draw(rgba) {
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), ui.canvas.width, ui.canvas.height), 0, 0);
  }

  function appendOutput(text, className) {
    if (!text) return;
    const span = document.createElement("span");
    if (className) span.className = className;
    span.textContent = text;
    ui.output.append(span);
    ui.output.scrollTop = ui.output.scrollHeight;
  }

  function clearOutput() {
    ui.output.textContent = "";
    ui.files.textContent = "";
    for (const url of fileUrls.splice(0)) URL.revokeObjectURL(url);
  }

  // The files the script's `.png` lines wrote, offered for saving under their names.
  function showFiles(files) {
    for (const file of files) {
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([file.bytes], { type: "image/png" }));
      fileUrls.push(link.href);
      link.download = file.path.split("/").pop();
      link.textContent = file.path;
      item.append(`wrote ${file.kind} `, link);
      ui.files.append(item);
    }
  }

  const timeText = (milliseconds) => (milliseconds === undefined ? "" : ` in ${milliseconds.toFixed(1)} ms`);

  // While a long run goes on: how far it has got, and the screen as it stands.
  function showProgress({ line, lines, rgba }) {
    progressLine = { line, lines };
    draw(rgba);
    setStatus(`running: line ${line} of ${lines}…`, "running");
  }

  // Run, Step and the others stand still while a long run goes on; Stop ends it.
  function setRunning(running) {
    longRun = running;
    for (const button of [ui.run, ui.step, ui.play, ui.finish]) button.disabled = running;
    updateStop();
    if (running) progressLine = null;
  }

  const updateStop = () => { ui.stop.disabled = !longRun && !playing; };

  // ---- The editor ----
  function updateName() {
    ui.name.textContent = scriptName();
    ui.name.title = edited() ? "changed in the editor" : "";
  }

  // The line numbers beside the editor, one a line as the runner counts them.
  let gutterLines = 0;
  function updateGutter() {
    const text = ui.editor.value;
    let lines = 1;
    for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) ++lines;
    if (lines === gutterLines) return;
    gutterLines = lines;
    ui.gutter.textContent = Array.from({ length: lines }, (_, i) => i + 1).join("\n");
    ui.gutter.scrollTop = ui.editor.scrollTop;
  }

  const editorLineHeight = () => parseFloat(getComputedStyle(ui.editor).lineHeight);

  // The line a run stopped on, marked in the editor and scrolled into view.
  function markLine(line) {
    ui.mark.hidden = !line;
    ui.mark.dataset.line = line || "";
    if (!line) return;
    const height = editorLineHeight();
    ui.editor.scrollTop = Math.max(0, (line - 1) * height - ui.editor.clientHeight / 2);
    placeMark();
  }

  function placeMark() {
    ui.gutter.scrollTop = ui.editor.scrollTop;
    if (ui.mark.hidden) return;
    const height = editorLineHeight();
    const top = ui.editor.offsetTop + ui.editor.clientTop + parseFloat(getComputedStyle(ui.editor).paddingTop) +
      (ui.mark.dataset.line - 1) * height - ui.editor.scrollTop;
    ui.mark.style.top = `${top}px`;
    ui.mark.style.height = `${height}px`;
  }

  // The line `SCRIPT:LINE: message` names, when the messages name the script.
  function failedLine(messages, name) {
    const prefix = `${name}:`;
    const line = messages.split("\n").find((l) => l.startsWith(prefix));
    const match = line && /^(\d+):/.exec(line.slice(prefix.length));
    return match ? Number(match[1]) : 0;
  }

  // The file's bytes as the editor shows them: UTF-8 as text, and each byte that is
  // not (or a control character other than tab and the line ends) as \xHH, as a string
  // literal would write it.
  const kControl = /[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]/;
  function shownText(bytes) {
    // Most files are plain text; the runner skips a BOM, as TextDecoder does.
    const utf8 = new TextDecoder("utf-8", { fatal: true });
    try {
      const text = utf8.decode(bytes);
      if (!kControl.test(text)) return text;
    } catch {
      // Not all UTF-8: byte by byte below.
    }
    const pieces = [];
    let i = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
    const hex = (b) => `\\x${b.toString(16).toUpperCase().padStart(2, "0")}`;
    const continuation = (b) => b !== undefined && (b & 0xc0) === 0x80;
    while (i < bytes.length) {
      const b = bytes[i];
      if (b < 0x80) {
        pieces.push((b < 0x20 && b !== 9 && b !== 10 && b !== 13) || b === 0x7f ? hex(b) : String.fromCharCode(b));
        ++i;
        continue;
      }
      // The shortest form only, and no surrogates: what TextDecoder would not replace.
      const length = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
      const second = bytes[i + 1];
      const secondOk = length > 0 && continuation(second) &&
        !(b === 0xe0 && second < 0xa0) && !(b === 0xed && second > 0x9f) &&
        !(b === 0xf0 && second < 0x90) && !(b === 0xf4 && second > 0x8f);
      let ok = secondOk;
      for (let k = 2; ok && k < length; ++k) ok = continuation(bytes[i + k]);
      if (!ok) {
        pieces.push(hex(b));
        ++i;
        continue;
      }
      pieces.push(utf8.decode(bytes.subarray(i, i + length)));
      i += length;
    }
    return pieces.join("");
  }

  // What the user typed survives a reload: kept while it differs from what was loaded.
  let draftTimer = 0;
  function keepDraft() {
    clearTimeout(draftTimer);
    draftTimer = 0;
    try {
      if (edited()) localStorage.setItem(kDraftKey, JSON.stringify({ name: scriptName(), text: ui.editor.value }));
      else localStorage.removeItem(kDraftKey);
    } catch {
      // No storage (a private window), or no room for this script: the script stays in
      // the editor all the same, and no older draft is left to come back as this one.
      try {
        localStorage.removeItem(kDraftKey);
      } catch {
        // No storage at all.
      }
    }
  }

  function storedDraft() {
    try {
      const draft = JSON.parse(localStorage.getItem(kDraftKey));
      return typeof draft?.text === "string" && typeof draft.name === "string" ? draft : null;
    } catch {
      return null;
    }
  }

  // Whether the editor may be replaced: when it holds changes, the user says so.
  function mayReplace(what) {
    if (!edited()) return true;
    return window.confirm(`Replace your changes to ${scriptName()} with ${what}? They are not saved anywhere else.`);
  }

  function setEditor(text) {
    ui.editor.value = text;
    updateGutter();
    markLine(0);
  }

  function load(from) {
    stopPlaying();
    endSession();
    showEditor();
    setEditor(from.text);
    // The editor gives its text back with its own line ends.
    source = { ...from, text: ui.editor.value };
    ui.example.value = PLANAR16_EXAMPLES.some((e) => e.name === from.name) && !from.bytes ? from.name : "";
    updateName();
    keepDraft();
  }

  // ---- Run ----
  // The whole script, run by the runner itself: what it printed, its messages, its time.
  async function run() {
    showEditor();
    endSession();
    clearOutput();
    markLine(0);
    const name = scriptName();
    screenName = name;
    setRunning(true);
    setStatus("running…", "running");
    try {
      const result = await request("run", { bytes: scriptBytes(), name }, showProgress);
      draw(result.rgba);
      appendOutput(result.printed);
      appendOutput(result.messages, "error");
      showFiles(result.files);
      if (result.status === 0) {
        setStatus(`ran ${result.lineCount} lines${timeText(result.milliseconds)}`, "done");
      } else {
        setStatus(`stopped${timeText(result.milliseconds)}, status ${result.status}`, "stopped");
        markLine(failedLine(result.messages, name));
      }
    } finally {
      setRunning(false);
    }
  }

  // ---- The step mode: the script as a listing, the line that ran and the next one marked ----
  function showListing() {
    if (!ui.listing.hidden) return;
    ui.listing.textContent = "";
    for (const text of ui.editor.value.split("\n")) {
      const item = document.createElement("li");
      item.textContent = text || " ";
      if (text.trim() && !text.trim().startsWith("#")) item.classList.add("code");
      ui.listing.append(item);
    }
    ui.editor.parentElement.hidden = true;
    ui.listing.hidden = false;
  }

  function showEditor() {
    ui.listing.hidden = true;
    ui.editor.parentElement.hidden = false;
    placeMark();
  }

  function endSession() {
    session = null;
    lastRan = 0;
  }

  // The stepped session's printed lines and state: `SCRIPT:LINE: message` when a line failed.
  function report(reply) {
    session = reply;
    if (reply.ran > 0) lastRan = reply.ran;
    draw(reply.rgba);
    appendOutput(reply.printed);
    showFiles(reply.files);
    markListing();
    const again = restarted ? "started again from the top; " : "";
    if (reply.state === "stopped") {
      appendOutput(reply.message + "\n", "error");
      markLine(failedLine(reply.message, screenName));
      setStatus(`${again}stopped${timeText(reply.milliseconds)}, status ${reply.status}`, "stopped");
    } else if (reply.state === "finished") {
      setStatus(`${again}ran ${reply.lineCount} lines${timeText(reply.milliseconds)}`, "done");
    } else {
      setStatus(`${again}line ${reply.nextLine} of ${reply.lineCount} next`, "stepping");
    }
  }

  function markListing() {
    for (const item of ui.listing.querySelectorAll(".ran, .next, .failed")) item.classList.remove("ran", "next", "failed");
    const items = ui.listing.children;
    const stopped = session.state === "stopped";
    if (lastRan > 0 && items[lastRan - 1]) items[lastRan - 1].classList.add(stopped ? "failed" : "ran");
    const next = items[session.nextLine - 1];
    if (!stopped && session.running && next) {
      next.classList.add("next");
      // In the middle of the listing, which alone scrolls: the page stays where it is,
      // so the controls stay under the mouse while a script plays.
      const box = ui.listing.getBoundingClientRect();
      const line = next.getBoundingClientRect();
      ui.listing.scrollTop += line.top - box.top - (ui.listing.clientHeight - line.height) / 2;
    }
  }

  const stepping = () => session && session.running && !ui.listing.hidden;

  // A new session from the editor's script; when one had ended, the status says that
  // this one starts again.
  async function startSession() {
    restarted = !ui.listing.hidden;
    showListing();
    endSession();
    clearOutput();
    screenName = scriptName();
    report(await request("start", { bytes: scriptBytes(), name: screenName }));
  }

  async function step() {
    if (!stepping()) {
      await startSession();
      if (!session.running) return;
    }
    report(await request("step"));
    restarted = false;
  }

  // One call per frame, as the viewer's `r`; Stop or Edit ends it.
  function play() {
    if (playing || longRun) return;
    playing = true;
    updateStop();
    const frame = () => {
      if (!playing) return;
      act(async () => {
        if (playing) await step();
        if (playing && session?.running) requestAnimationFrame(frame);
        else stopPlaying();
      })();
    };
    frame();
  }

  function stopPlaying() {
    playing = false;
    updateStop();
  }

  async function finish() {
    if (!stepping()) {
      await run();
      return;
    }
    stopPlaying();
    setRunning(true);
    try {
      const reply = await request("finish", {}, showProgress);
      report(reply);
    } finally {
      setRunning(false);
    }
  }

  // Ends a long run at once: the worker goes, with the session, and another starts.
  function stop() {
    if (playing) {
      stopPlaying();
      return;
    }
    if (!longRun) return;
    worker.terminate();
    failPending(new Stopped());
    startWorker();
  }

  // Over the screen in the step mode the mouse moves the driver's cursor, as in the
  // viewer; a move waits for the one before.
  let pointerBusy = false;
  let pointerNext = null;
  function sendPointer(op, fields) {
    if (!session || ui.listing.hidden || session.state === "stopped" || longRun) return;
    if (pointerBusy) {
      pointerNext = [op, fields];
      return;
    }
    pointerBusy = true;
    request(op, fields).then((reply) => draw(reply.rgba), () => {}).finally(() => {
      pointerBusy = false;
      const next = pointerNext;
      pointerNext = null;
      if (next) sendPointer(...next);
    });
  }

  function pointerAt(event) {
    const box = ui.canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * ui.canvas.width) / box.width);
    const y = Math.floor(((event.clientY - box.top) * ui.canvas.height) / box.height);
    if (x < 0 || y < 0 || x >= ui.canvas.width || y >= ui.canvas.height) return;
    sendPointer("pointer", { x, y });
  }

  function save() {
    ui.canvas.toBlob((blob) => {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = screenName.replace(/\.[^.]*$/, "") + ".png";
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, "image/png");
  }

  // ---- Files opened or dropped ----
  // Files that are not call scripts, told apart by their size or leading bytes; each
  // opens its own way and leaves the editor alone.
  const isText = (bytes) => {
    if (bytes.includes(0)) return false;
    try {
      new TextDecoder("utf-8", { fatal: true }).decode(bytes);
      return true;
    } catch {
      return false;
    }
  };
  // A capture of the capturing image planar16c.drv (CAPTURE.BIN) starts with the magic
  // of driver/planar16/entry/capture_format.hpp: "P16CAPT" and its version, 1.
  const kCaptureMagic = [0x50, 0x31, 0x36, 0x43, 0x41, 0x50, 0x54, 0x01];
  const binaryFiles = [
    { matches: (bytes) => bytes.length === kPlanesFileBytes && !isText(bytes), open: showPlanes },
    { matches: (bytes) => kCaptureMagic.every((b, i) => bytes[i] === b), open: replayCapture },
  ];

  // A capture, turned into its call script as `planar16 capture` does, then replayed.
  async function replayCapture(bytes, name) {
    const { script, error } = await request("capture", { bytes });
    if (error !== undefined) {
      setStatus(`${name}: ${error}`, "stopped");
      return;
    }
    const calls = `${name.replace(/\.[^.]*$/, "")}.calls`;
    if (!mayReplace(calls)) return;
    load({ name: calls, editedName: calls, text: script, bytes: null });
    await run();
  }

  async function showPlanes(bytes, name) {
    stopPlaying();
    showEditor();
    endSession();
    clearOutput();
    const { rgba } = await request("planes", { bytes });
    draw(rgba);
    screenName = name;
    setStatus(`${name}: the planes shown as the screen`, "done");
  }

  // A call script or capture from a file, replayed byte for byte; a planes file shown.
  async function openFile(file) {
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const binary = binaryFiles.find((kind) => kind.matches(bytes));
    if (binary) {
      await binary.open(bytes, file.name);
      return;
    }
    if (!mayReplace(file.name)) return;
    load({ name: file.name, editedName: file.name, text: shownText(bytes), bytes });
    await run();
  }

  async function pickExample() {
    const example = PLANAR16_EXAMPLES.find((e) => e.name === ui.example.value);
    if (!example) return;
    if (!mayReplace(example.name)) {
      ui.example.value = "";
      return;
    }
    load({ name: example.name, editedName: kUntitled, text: example.text, bytes: null });
    await run();
  }

  // ---- The controls ----
  // One action at a time, in order; a fault of the module (out of memory, say) or Stop
  // ends the session and says so.
  let queue = Promise.resolve();
  const act = (action) => (...args) => {
    ++actions;
    showPending();
    queue = queue.then(() => action(...args)).catch((error) => {
      stopPlaying();
      endSession();
      if (error instanceof Stopped) {
        const at = progressLine ? ` at line ${progressLine.line} of ${progressLine.lines}` : "";
        setStatus(`stopped by Stop${at}`, "stopped");
      } else {
        setStatus(String(error.message || error), "stopped");
      }
    }).finally(() => {
      --actions;
      showPending();
    });
    return queue;
  };

  function editorChanged() {
    if (session) endSession();
    markLine(0);
    updateGutter();
    updateName();
    if (edited()) ui.example.value = "";
    clearTimeout(draftTimer);
    draftTimer = setTimeout(keepDraft, 300);
  }

  function setUp() {
    for (const example of PLANAR16_EXAMPLES) ui.example.add(new Option(example.name, example.name));
    ui.example.add(new Option("(your script)", ""));
    ui.example.addEventListener("change", act(pickExample));
    ui.open.addEventListener("change", () => {
      const file = ui.open.files[0];
      ui.open.value = "";
      act(openFile)(file);
    });
    ui.run.addEventListener("click", act(run));
    ui.step.addEventListener("click", act(step));
    ui.play.addEventListener("click", play);
    ui.finish.addEventListener("click", act(finish));
    ui.stop.addEventListener("click", stop);
    ui.edit.addEventListener("click", () => { stopPlaying(); showEditor(); ui.editor.focus(); });
    ui.save.addEventListener("click", save);
    ui.openButton.addEventListener("click", () => ui.open.click());
    ui.canvas.addEventListener("mousemove", pointerAt);
    ui.canvas.addEventListener("mouseleave", () => sendPointer("leave", {}));
    ui.editor.addEventListener("input", editorChanged);
    ui.editor.addEventListener("scroll", placeMark);
    window.addEventListener("pagehide", () => { if (draftTimer) keepDraft(); });
    ui.editor.addEventListener("keydown", (e) => {
      if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) { e.preventDefault(); act(run)(); }
    });
    // The viewer's keys, outside the editor and the controls (a button takes its own
    // space); Escape stops everywhere.
    document.addEventListener("keydown", (e) => {
      if (e.key === "Escape") { stop(); return; }
      if (e.target.closest("textarea, select, button, input") || e.ctrlKey || e.metaKey || e.altKey) return;
      const action = { " ": act(step), r: play, e: act(finish), s: save }[e.key];
      if (action) { e.preventDefault(); action(); }
    });
    let depth = 0;
    document.addEventListener("dragenter", (e) => { e.preventDefault(); depth++; ui.drop.hidden = false; });
    document.addEventListener("dragleave", () => { if (--depth <= 0) { depth = 0; ui.drop.hidden = true; } });
    document.addEventListener("dragover", (e) => e.preventDefault());
    document.addEventListener("drop", (e) => {
      e.preventDefault();
      depth = 0;
      ui.drop.hidden = true;
      act(openFile)(e.dataTransfer.files[0]);
    });

    const draft = storedDraft();
    if (draft) {
      source = { name: draft.name, editedName: draft.name, text: null, bytes: null };
      setEditor(draft.text);
      ui.example.value = "";
      updateName();
      setStatus("your script as you left it; not run yet", "done");
      return;
    }
    ui.example.value = PLANAR16_EXAMPLES.some((e) => e.name === "showcase.calls") ? "showcase.calls" : PLANAR16_EXAMPLES[0].name;
    act(pickExample)();
  }

  showPending();
  try {
    startWorker();
  } catch (error) {
    setStatus(`the driver did not load: ${error}`, "stopped");
    return;
  }
  setUp();
})();
