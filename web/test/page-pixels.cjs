// The page against the native runner: every example run on the page in headless
// Chromium gives the canvas pixels of `planar16 run`'s PNG byte for byte, and the same
// printed lines; so do a capture opened through the file picker, a script dropped on
// the page, a bad script (its `SCRIPT:LINE: message` and the screen as it stood), a
// file with raw bytes (replayed byte for byte), a script edited in the editor (named
// untitled.calls, its bad line marked) and a script stepped one call at a time; a planes
// file shows the native PNG's pixels; a CAPTURE.BIN of the capturing image (its fixture
// made by PLAY.COM under DOSBox) replays as `planar16 capture`'s script does; Save PNG and a `.png` line's file hold the same
// pixels, and the mouse shows the driver's cursor. An edited script is not replaced
// without a question and comes back after a reload (and no older one for an edit too
// large to keep); Stop ends a long run within a second. The page works opened from the
// disk and served, and loads nothing but its own files.
//   node page-pixels.cjs PAGE_DIR PLANAR16 EXAMPLES_DIR CHROMIUM [--screenshot FILE]
// --screenshot also writes a picture of the page (docs/web/page.png).
"use strict";
const assert = require("assert/strict");
const { spawnSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { pathToFileURL } = require("url");
const { PNG } = require("pngjs");
const { launch } = require("./browser.cjs");

const [pageDir, runnerPath, examplesDir] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const [chromium, ...rest] = process.argv.slice(5);
const screenshotAt = rest[0] === "--screenshot" ? rest[1] : null;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "planar16-page-"));

// `planar16 run NAME --png` in the script's folder, so that messages name it as the page does.
function runNative(file, extra = []) {
  const png = path.join(work, path.basename(file) + ".png");
  const run = spawnSync(runnerPath, ["run", path.basename(file), "--png", png, "--quiet", ...extra],
    { cwd: path.dirname(file), encoding: "utf8" });
  if (run.error) throw run.error;
  const image = PNG.sync.read(fs.readFileSync(png));
  assert.equal(image.width * image.height, 1024 * 768);
  return { status: run.status, stdout: run.stdout, stderr: run.stderr, rgba: Buffer.from(image.data) };
}

// Until the page has done what it was asked and the worker has answered.
const settled = (page) => page.waitForFunction(() => document.body.dataset.pending === "0");

// A file dropped on the page, as a browser gives it.
async function drop(page, name, bytes) {
  await page.evaluate((name, bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, [...bytes]);
}

// What the page shows once its run has ended.
async function pageResult(page) {
  await settled(page);
  await page.waitForFunction(() => ["done", "stopped"].includes(document.getElementById("status").dataset.run));
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = "";
    for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
    const output = document.getElementById("output");
    return {
      rgba: btoa(binary),
      printed: [...output.childNodes].filter((n) => !n.classList?.contains("error")).map((n) => n.textContent).join(""),
      errors: [...output.querySelectorAll(".error")].map((n) => n.textContent).join(""),
      status: document.getElementById("status").textContent,
    };
  });
}

// The line the editor marks as the one a run stopped on (0: none).
const markedLine = (page) => page.$eval("#line-mark", (m) => (m.hidden ? 0 : Number(m.dataset.line)));

function compare(what, shown, native, timed = true) {
  const rgba = Buffer.from(shown.rgba, "base64");
  assert.equal(rgba.length, native.rgba.length, `${what}: canvas size`);
  if (!rgba.equals(native.rgba)) {
    let first = 0;
    while (rgba[first] === native.rgba[first]) ++first;
    const pixel = first >> 2;
    assert.fail(`${what}: the canvas differs from the native PNG first at (${pixel % 1024}, ${pixel >> 10})`);
  }
  assert.equal(shown.printed, native.stdout, `${what}: printed lines`);
  assert.equal(shown.errors, native.stderr, `${what}: messages`);
  if (timed) assert.match(shown.status, /in \d+(\.\d+)? ms/, `${what}: the run's time is shown`);
  console.log(`ok   ${what} (${shown.status})`);
}

async function main() {
  const examples = fs.readdirSync(examplesDir).filter((f) => f.endsWith(".calls")).sort();
  assert.ok(examples.length > 0, "no examples");
  const { browser, close } = await launch(chromium);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1920, height: 1080 });
    const foreign = [];
    const problems = [];
    page.on("request", (r) => { if (!r.url().startsWith("file://") && !r.url().startsWith("data:") && !r.url().startsWith("blob:")) foreign.push(r.url()); });
    page.on("pageerror", (e) => problems.push(String(e)));
    page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });
    await page.goto(pathToFileURL(path.join(pageDir, "index.html")).href);
    await page.waitForFunction(() => document.getElementById("status").dataset.run !== "loading");

    const listed = await page.$$eval("#example option", (options) => options.map((o) => o.value).filter(Boolean));
    assert.deepEqual([...listed].sort(), examples, "the page lists every example");
    for (const name of examples) {
      await page.select("#example", name);
      compare(`example ${name}`, await pageResult(page), runNative(path.join(examplesDir, name)));
    }

    // A capture through the file picker, replayed as it opens.
    const capture = path.join(examplesDir, "host_program.calls");
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open-button")]);
    await chooser.accept([capture]);
    await page.waitForFunction(() => document.getElementById("script-name").textContent === "host_program.calls");
    compare("capture opened", await pageResult(page), runNative(capture));

    // Save PNG: the canvas as a PNG file of the same pixels; a `.png` line's file too.
    await page.evaluate(() => {
      window.base64Of = async (url) => {
        const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
        let binary = "";
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return btoa(binary);
      };
    });
    const saved = await page.evaluate(async () => {
      const clicked = new Promise((resolve) => {
        HTMLAnchorElement.prototype.click = function () { resolve({ href: this.href, name: this.download }); };
      });
      document.getElementById("save").click();
      const link = await clicked;
      return { name: link.name, bytes: await base64Of(link.href) };
    });
    assert.equal(saved.name, "host_program.png");
    const savedImage = PNG.sync.read(Buffer.from(saved.bytes, "base64"));
    assert.ok(Buffer.from(savedImage.data).equals(runNative(capture).rgba), "the saved PNG has the screen's pixels");
    console.log("ok   Save PNG");

    // A script that fails on its fourth line, dropped on the page.
    const bad = path.join(work, "bad.calls");
    fs.writeFileSync(bad, "enter_graphics 1\nset_clip 0 0 1023 767\nfill_rect 10 10 200 100\nline 1 2 three\nline 0 0 9 9\n");
    await drop(page, "bad.calls", fs.readFileSync(bad));
    await page.waitForFunction(() => document.getElementById("script-name").textContent === "bad.calls");
    const badNative = runNative(bad);
    assert.equal(badNative.status, 2);
    compare("bad script dropped", await pageResult(page), badNative);
    assert.equal(await markedLine(page), 4, "Run marks the failed line in the editor");

    // Stepped, then finished: the failed line marked, the same message and screen.
    await page.click("#step");
    await settled(page);
    await page.click("#finish");
    compare("bad script stepped and finished", await pageResult(page), badNative);
    const failed = await page.$$eval("#listing li", (items) => items.findIndex((li) => li.classList.contains("failed")) + 1);
    assert.equal(failed, 4, "the failed line is marked");
    // Step after the stop begins again, and says so.
    await page.click("#step");
    await settled(page);
    assert.match(await page.$eval("#status", (s) => s.textContent), /^started again from the top; line 2 of 5 next$/);
    console.log("ok   Step after a stop starts again");

    // Raw bytes, as a capture holds them: a string of bytes that are no UTF-8, and a
    // line whose message quotes the file's own bytes.
    const raw = path.join(work, "raw.calls");
    fs.writeFileSync(raw, Buffer.concat([
      Buffer.from("enter_graphics 1\nset_clip 0 0 1023 767\ntext 40 \""),
      Buffer.from([0x82, 0xe9, 0xff, 0xb0, 0xdb, 0x01, 0xc3, 0xa9]),
      Buffer.from("\" 100 100\r\n"), Buffer.from([0x89]), Buffer.from("PNG 1 2\n"),
    ]));
    await drop(page, "raw.calls", fs.readFileSync(raw));
    await page.waitForFunction(() => document.getElementById("script-name").textContent === "raw.calls");
    const rawNative = runNative(raw);
    assert.match(rawNative.stderr, /^raw\.calls:4: .*\\x89PNG/);
    compare("raw bytes replayed", await pageResult(page), rawNative);
    assert.equal((await page.$eval("#editor", (e) => e.value)).split("\n")[2], 'text 40 "\\x82\\xE9\\xFF\\xB0\\xDB\\x01é" 100 100',
      "the editor shows the raw bytes escaped");

    // A `.png` line's file, offered on the page: the native runner's picture.
    const shot = path.join(work, "shot.calls");
    fs.writeFileSync(shot, "enter_graphics 1\nset_clip 0 0 1023 767\ncircle 300 200 90 60 1\n.png part.png\nfill_rect 0 0 99 99\n");
    await drop(page, "shot.calls", fs.readFileSync(shot));
    await page.waitForFunction(() => document.getElementById("script-name").textContent === "shot.calls");
    compare("script with a .png line", await pageResult(page), runNative(shot));
    const part = await page.evaluate(async () => {
      const link = document.querySelector("#files a");
      return { name: link.download, bytes: await base64Of(link.href) };
    });
    assert.equal(part.name, "part.png");
    const partImage = PNG.sync.read(Buffer.from(part.bytes, "base64"));
    const partNative = PNG.sync.read(fs.readFileSync(path.join(work, "part.png")));
    assert.ok(Buffer.from(partImage.data).equals(Buffer.from(partNative.data)), "the .png line's file");
    console.log("ok   .png line's file");

    // An example changed in the editor is the user's own script: untitled.calls in every
    // message, its bad line marked; the editor shows line numbers.
    await page.select("#example", "hello.calls");
    await pageResult(page);
    await page.focus("#editor");
    await page.$eval("#editor", (e) => e.setSelectionRange(e.value.length, e.value.length));
    await page.keyboard.type("fill_rect 1 2 three 4\n");
    assert.equal(await page.$eval("#script-name", (n) => n.textContent), "untitled.calls");
    const typed = await page.$eval("#editor", (e) => e.value);
    const untitled = path.join(work, "untitled.calls");
    fs.writeFileSync(untitled, typed);
    const untitledNative = runNative(untitled);
    const typedLine = typed.split("\n").length - 1;
    assert.ok(untitledNative.stderr.startsWith(`untitled.calls:${typedLine}: `));
    await page.click("#run");
    compare("edited script", await pageResult(page), untitledNative);
    assert.equal(await markedLine(page), typedLine, "Run marks the edited script's bad line");
    const gutter = await page.$eval("#gutter", (g) => g.textContent.split("\n"));
    assert.equal(gutter.length, typedLine + 1);
    assert.equal(gutter[typedLine - 1], String(typedLine), "the editor shows line numbers");
    await page.click("#step");
    await settled(page);
    await page.click("#finish");
    compare("edited script stepped", await pageResult(page), untitledNative);
    console.log("ok   the edited script named untitled.calls, its bad line marked");

    // The edit is not replaced without a question, and a reload keeps it.
    const asked = [];
    const answer = (accept) => page.once("dialog", (d) => { asked.push(d.message()); return accept ? d.accept() : d.dismiss(); });
    answer(false);
    await page.select("#example", "text.calls");
    await settled(page);
    assert.equal(asked.length, 1, "picking an example asks first");
    assert.equal(await page.$eval("#editor", (e) => e.value), typed, "a refused example leaves the edit");
    answer(false);
    await drop(page, "host_program.calls", fs.readFileSync(capture));
    await settled(page);
    assert.equal(asked.length, 2, "a drop asks first");
    assert.equal(await page.$eval("#editor", (e) => e.value), typed, "a refused drop leaves the edit");
    await page.reload();
    await settled(page);
    assert.equal(await page.$eval("#editor", (e) => e.value), typed, "a reload keeps the edit");
    assert.equal(await page.$eval("#script-name", (n) => n.textContent), "untitled.calls");
    answer(true);
    await page.select("#example", "text.calls");
    assert.equal(asked.length, 3);
    compare("example after the edit was given up", await pageResult(page), runNative(path.join(examplesDir, "text.calls")));
    console.log("ok   an edit kept: asked before replacing, kept across a reload");

    // An edit too large for the browser's storage leaves no older draft behind to come
    // back after a reload as if it were the script the user left.
    const typeAndWait = async (text) => {
      await page.$eval("#editor", (e, t) => { e.value = t; e.dispatchEvent(new Event("input")); }, text);
      await new Promise((resolve) => setTimeout(resolve, 500));
    };
    await typeAndWait("enter_graphics 1\n# an older draft\n");
    await typeAndWait("enter_graphics 1\n" + "line 0 0 1023 767\n".repeat(400000));
    await page.reload();
    await pageResult(page);
    assert.doesNotMatch(await page.$eval("#editor", (e) => e.value), /an older draft/, "an older draft came back");
    console.log("ok   no older draft comes back for an edit too large to keep");

    // Stop during a long run ends it within a second; the page runs on.
    const long = ["enter_graphics 1", "set_clip 0 0 1023 767"];
    for (let i = 0; i < 100000; ++i) long.push(`set_colour ${i % 16}`, "circle 512 384 383 383 1");
    await page.$eval("#editor", (e, text) => { e.value = text; e.dispatchEvent(new Event("input")); }, long.join("\n") + "\n");
    await page.click("#run");
    await page.waitForFunction(() => /^running: line \d+ of 200002/.test(document.getElementById("status").textContent));
    const stopAsked = Date.now();
    await page.click("#stop");
    await page.waitForFunction(() => document.getElementById("status").dataset.run === "stopped");
    const stopTook = Date.now() - stopAsked;
    assert.ok(stopTook < 1000, `Stop took ${stopTook} ms`);
    assert.match(await page.$eval("#status", (s) => s.textContent), /^stopped by Stop at line \d+ of 200002$/);
    answer(true);
    await page.select("#example", "hello.calls");
    compare("an example after Stop", await pageResult(page), runNative(path.join(examplesDir, "hello.calls")));
    console.log(`ok   Stop during a long run (${stopTook} ms)`);

    // A planes file, opened: the screen the native runner's PNG shows.
    const planes = path.join(work, "PLANES.BIN");
    const planesNative = runNative(path.join(examplesDir, "showcase.calls"), ["--planes", planes]);
    const script = await page.$eval("#editor", (e) => e.value);
    const [planesChooser] = await Promise.all([page.waitForFileChooser(), page.click("#open-button")]);
    await planesChooser.accept([planes]);
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("PLANES.BIN"));
    const planesShown = await pageResult(page);
    compare("planes file", { ...planesShown, printed: planesNative.stdout, errors: planesNative.stderr }, planesNative, false);
    assert.equal(await page.$eval("#editor", (e) => e.value), script, "a planes file leaves the editor alone");

    // A capture of the capturing image under DOS, opened: the script `planar16 capture`
    // makes of it, in the editor and replayed.
    const captured = path.join(__dirname, "..", "..", "tests", "captures", "host_program-capture.bin");
    const capturedScript = path.join(work, "host_program-capture.calls");
    const converted = spawnSync(runnerPath, ["capture", captured, "-o", capturedScript], { encoding: "utf8" });
    assert.equal(converted.status, 0, converted.stderr);
    const [captureChooser] = await Promise.all([page.waitForFileChooser(), page.click("#open-button")]);
    await captureChooser.accept([captured]);
    await page.waitForFunction(() => document.getElementById("script-name").textContent === "host_program-capture.calls");
    compare("CAPTURE.BIN of the capturing image", await pageResult(page), runNative(capturedScript));
    assert.equal(await page.$eval("#editor", (e) => e.value), fs.readFileSync(capturedScript, "utf8"));

    // Stepping: one call per step, the next line marked, the same screen at the end; in
    // a small window only the listing scrolls to the next line, not the page under the
    // controls.
    await page.setViewport({ width: 800, height: 400 });
    await page.select("#example", "hello.calls");
    await pageResult(page);
    await page.click("#step");
    await settled(page);
    const marks = await page.evaluate(() => ({
      ran: [...document.querySelectorAll("#listing li")].findIndex((li) => li.classList.contains("ran")) + 1,
      next: [...document.querySelectorAll("#listing li")].findIndex((li) => li.classList.contains("next")) + 1,
      lines: document.getElementById("listing").children.length,
    }));
    assert.deepEqual(marks, { ran: 6, next: 8, lines: 24 }, "the first step runs line 6 and marks line 8");
    assert.equal(await page.evaluate(() => window.scrollY), 0, "stepping scrolled the page");
    for (let steps = 1; await page.$eval("#status", (s) => s.dataset.run === "stepping"); ++steps) {
      assert.ok(steps < 100, "stepping does not end");
      await page.click("#step");
      await settled(page);
    }
    await page.setViewport({ width: 1920, height: 1080 });
    const stepped = await pageResult(page);
    const native = runNative(path.join(examplesDir, "hello.calls"));
    compare("hello.calls stepped", stepped, native, false);
    // The mouse over the screen shows the driver's cursor, and takes it away on leaving.
    const box = await (await page.$("#screen")).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await settled(page);
    assert.notEqual((await pageResult(page)).rgba, stepped.rgba, "the cursor is drawn");
    await page.mouse.move(1, 1);
    await settled(page);
    assert.equal((await pageResult(page)).rgba, stepped.rgba, "the cursor is gone");
    console.log("ok   the mouse's cursor");

    // The picture of the page in docs/: the showcase, stepped part of the way.
    if (screenshotAt) {
      await page.setViewport({ width: 1680, height: 940 });
      await page.select("#example", "showcase.calls");
      await pageResult(page);
      for (let i = 0; i < 75; ++i) {
        await page.click("#step");
        await settled(page);
      }
      await page.screenshot({ path: screenshotAt });
      console.log(`wrote ${screenshotAt}`);
    }
    assert.deepEqual(foreign, [], "the page loaded something other than its own files");
    assert.deepEqual(problems, [], "errors on the page");

    // Served over HTTP, as from the disk.
    const server = http.createServer((request, response) => {
      const file = path.join(pageDir, path.normalize(new URL(request.url, "http://x").pathname));
      if (!file.startsWith(pageDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        response.writeHead(404).end();
        return;
      }
      const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };
      response.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
      response.end(fs.readFileSync(file));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      const served = await browser.newPage();
      const servedProblems = [];
      served.on("pageerror", (e) => servedProblems.push(String(e)));
      served.on("console", (m) => { if (m.type() === "error") servedProblems.push(m.text()); });
      await served.goto(`http://127.0.0.1:${server.address().port}/index.html`);
      compare("served: showcase.calls", await pageResult(served), runNative(path.join(examplesDir, "showcase.calls")));
      assert.deepEqual(servedProblems, [], "errors on the served page");
    } finally {
      server.close();
    }
  } finally {
    await close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.message || e);
  process.exit(1);
});
