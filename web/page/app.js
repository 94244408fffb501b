// The page: the editor, the examples, Run and the step mode over the WebAssembly
// session, the screen on a canvas, what the calls print, and captures opened or dropped.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const ui = {
    example: $("example"), open: $("open"), openButton: $("open-button"), run: $("run"), step: $("step"), play: $("play"),
    finish: $("finish"), edit: $("edit"), save: $("save"), status: $("status"), name: $("script-name"),
    editor: $("editor"), listing: $("listing"), canvas: $("screen"), output: $("output"), files: $("files"),
    drop: $("drop"),
  };
  const context = ui.canvas.getContext("2d", { willReadFrequently: true });

  let module = null;
  let session = null;       // the session being stepped, or the last one run
  let scriptName = "script.calls";
  let playing = false;
  let lastRan = 0;          // the line the last step ran
  let shownFiles = 0;
  const fileUrls = [];      // the offered files' object URLs, freed with their session

  function setStatus(text, run) {
    ui.status.textContent = text;
    ui.status.dataset.run = run;
  }

  // `source`: a Run or a Session.
  function draw(source) {
    const image = new ImageData(new Uint8ClampedArray(source.screenRgba()), module.screenWidth, module.screenHeight);
    context.putImageData(image, 0, 0);
  }

  // The script as UTF-8 bytes, which the module takes faster than a string.
  const scriptBytes = () => new TextEncoder().encode(ui.editor.value);

  function appendOutput(text, className) {
    if (!text) return;
    const span = document.createElement("span");
    if (className) span.className = className;
    span.textContent = text;
    ui.output.append(span);
    ui.output.scrollTop = ui.output.scrollHeight;
  }

  // The files the script's `.png` lines wrote, offered for saving under their names.
  function showFiles(source) {
    const files = source.files();
    for (const file of files.slice(shownFiles)) {
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([file.bytes], { type: "image/png" }));
      fileUrls.push(link.href);
      link.download = file.path.split("/").pop();
      link.textContent = file.path;
      item.append(`wrote ${file.kind} `, link);
      ui.files.append(item);
    }
    shownFiles = files.length;
  }

  function endSession() {
    playing = false;
    if (session) session.delete();
    session = null;
    lastRan = 0;
    shownFiles = 0;
    ui.output.textContent = "";
    ui.files.textContent = "";
    for (const url of fileUrls.splice(0)) URL.revokeObjectURL(url);
  }

  function newSession() {
    endSession();
    session = new module.Session(scriptBytes(), scriptName);
  }

  function timeText(milliseconds) {
    return milliseconds === undefined ? "" : ` in ${milliseconds.toFixed(1)} ms`;
  }

  // The stepped session's printed lines and state: `SCRIPT:LINE: message` when a line failed.
  function report(milliseconds = undefined) {
    appendOutput(session.takePrinted());
    showFiles(session);
    const state = session.state();
    if (state === "stopped") {
      appendOutput(session.message() + "\n", "error");
      setStatus(`stopped${timeText(milliseconds)}, status ${session.status()}`, "stopped");
    } else if (state === "finished") {
      setStatus(`ran ${session.lineCount()} lines${timeText(milliseconds)}`, "done");
    } else {
      setStatus(`line ${session.nextLine()} of ${session.lineCount()} next`, "stepping");
    }
  }

  // The whole script, run by the runner itself: what it printed, its messages, its time.
  function run() {
    showEditor();
    endSession();
    const bytes = scriptBytes();
    const start = performance.now();
    const result = new module.Run(bytes, scriptName);
    const milliseconds = performance.now() - start;
    draw(result);
    appendOutput(result.printed());
    appendOutput(result.messages(), "error");
    showFiles(result);
    const status = result.status();
    const lines = ui.editor.value.split("\n").length - (ui.editor.value.endsWith("\n") ? 1 : 0);
    if (status === 0) setStatus(`ran ${lines} lines${timeText(milliseconds)}`, "done");
    else setStatus(`stopped${timeText(milliseconds)}, status ${status}`, "stopped");
    result.delete();
  }

  // The step mode: the script as a listing, the line that ran and the next one marked.
  function showListing() {
    if (!ui.listing.hidden) return;
    ui.listing.textContent = "";
    for (const text of ui.editor.value.split("\n")) {
      const item = document.createElement("li");
      item.textContent = text || " ";
      if (text.trim() && !text.trim().startsWith("#")) item.classList.add("code");
      ui.listing.append(item);
    }
    ui.editor.hidden = true;
    ui.listing.hidden = false;
  }

  function showEditor() {
    ui.listing.hidden = true;
    ui.editor.hidden = false;
  }

  function markLines() {
    for (const item of ui.listing.querySelectorAll(".ran, .next, .failed")) item.classList.remove("ran", "next", "failed");
    const items = ui.listing.children;
    const stopped = session.state() === "stopped";
    if (lastRan > 0 && items[lastRan - 1]) items[lastRan - 1].classList.add(stopped ? "failed" : "ran");
    const next = items[session.nextLine() - 1];
    if (!stopped && session.running() && next) {
      next.classList.add("next");
      next.scrollIntoView({ block: "center" });
    }
  }

  function stepOnce() {
    const result = session.step();
    if (result.line > 0) lastRan = result.line;
  }

  function step() {
    if (!session || !session.running() || ui.listing.hidden) {
      showListing();
      newSession();
      draw(session);
      markLines();
      report();
      if (!session.running()) return;
    }
    stepOnce();
    draw(session);
    markLines();
    report();
  }

  // One call per frame, as the viewer's `r`.
  function play() {
    if (!session || !session.running() || ui.listing.hidden) step();
    playing = true;
    const frame = () => {
      if (!playing || !session || !session.running()) {
        playing = false;
        return;
      }
      guarded(step)();
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }

  function finish() {
    if (!session || !session.running() || ui.listing.hidden) {
      run();
      return;
    }
    playing = false;
    const start = performance.now();
    lastRan = session.runToEnd() || lastRan;
    const milliseconds = performance.now() - start;
    draw(session);
    markLines();
    report(milliseconds);
  }

  // Over the screen in the step mode the mouse moves the driver's cursor, as in the viewer.
  function pointerAt(event) {
    if (!session || ui.listing.hidden || session.state() === "stopped") return;
    const box = ui.canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * module.screenWidth) / box.width);
    const y = Math.floor(((event.clientY - box.top) * module.screenHeight) / box.height);
    if (x < 0 || y < 0 || x >= module.screenWidth || y >= module.screenHeight) return;
    session.movePointer(x, y);
    draw(session);
  }

  function pointerLeft() {
    if (!session || ui.listing.hidden) return;
    session.leavePointer();
    draw(session);
  }

  function save() {
    ui.canvas.toBlob((blob) => {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = scriptName.replace(/\.[^.]*$/, "") + ".png";
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, "image/png");
  }

  function load(text, name) {
    endSession();
    showEditor();
    ui.editor.value = text;
    scriptName = name;
    ui.name.textContent = name;
  }

  // A capture (or any call script) from a file: loaded and replayed.
  async function replayFile(file) {
    if (!file) return;
    load(await file.text(), file.name);
    ui.example.value = "";
    guarded(run)();
  }

  function pickExample() {
    const example = PLANAR16_EXAMPLES.find((e) => e.name === ui.example.value);
    if (!example) return;
    load(example.text, example.name);
    run();
  }

  // A fault of the module itself (out of memory, say) ends the session and says so.
  const guarded = (action) => (...args) => {
    try {
      return action(...args);
    } catch (error) {
      playing = false;
      session = null;
      setStatus(`internal fault: ${error}`, "stopped");
      return undefined;
    }
  };

  function setUp() {
    for (const example of PLANAR16_EXAMPLES) ui.example.add(new Option(example.name, example.name));
    ui.example.add(new Option("(your script)", ""));
    ui.example.value = PLANAR16_EXAMPLES.some((e) => e.name === "showcase.calls") ? "showcase.calls" : PLANAR16_EXAMPLES[0].name;
    ui.example.addEventListener("change", guarded(pickExample));
    ui.open.addEventListener("change", () => replayFile(ui.open.files[0]).finally(() => { ui.open.value = ""; }));
    ui.run.addEventListener("click", guarded(run));
    ui.step.addEventListener("click", guarded(step));
    ui.play.addEventListener("click", guarded(play));
    ui.finish.addEventListener("click", guarded(finish));
    ui.edit.addEventListener("click", () => { playing = false; showEditor(); ui.editor.focus(); });
    ui.save.addEventListener("click", save);
    ui.openButton.addEventListener("click", () => ui.open.click());
    ui.canvas.addEventListener("mousemove", pointerAt);
    ui.canvas.addEventListener("mouseleave", pointerLeft);
    ui.editor.addEventListener("input", () => { if (session) endSession(); });
    ui.editor.addEventListener("keydown", (e) => {
      if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) { e.preventDefault(); guarded(run)(); }
    });
    // The viewer's keys, outside the editor and the controls (a button takes its own space).
    document.addEventListener("keydown", (e) => {
      if (e.target.closest("textarea, select, button, input") || e.ctrlKey || e.metaKey || e.altKey) return;
      const action = { " ": guarded(step), r: guarded(play), e: guarded(finish), s: save }[e.key];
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
      replayFile(e.dataTransfer.files[0]);
    });
    guarded(pickExample)();
  }

  createPlanar16().then((m) => {
    module = m;
    setUp();
  }, (error) => setStatus(`the driver did not load: ${error}`, "stopped"));
})();
