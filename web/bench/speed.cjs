// The WebAssembly build against the native runner, in one run: the same large call
// script (seeded, every kind of drawing call) run by `planar16 run` and by the page's
// module under node, and with CHROMIUM given, on the page in headless Chromium; each
// the best of several rounds, and the ratio to native printed.
//   node speed.cjs PLANAR16 PAGE_DIR [CHROMIUM]
"use strict";
const { spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { pathToFileURL } = require("url");

const [runnerPath, pageDir] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const chromium = process.argv[4];
const kRounds = 7;

// A fixed mix of lines, rectangles, circles, sectors, thick lines and text all over the
// screen, in every raster mode, with an origin and a scale divisor change now and then.
function largeScript(calls) {
  let seed = 12345;
  const random = (n) => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  const x = () => random(1100) - 40;
  const y = () => random(840) - 40;
  const kinds = [
    () => `line ${x()} ${y()} ${x()} ${y()}`,
    () => `dashed_line ${x()} ${y()} ${x()} ${y()}`,
    () => `wide_line ${x()} ${y()} ${x()} ${y()}`,
    () => `fill_rect ${x()} ${y()} ${x()} ${y()}`,
    () => `clear_rect ${x()} ${y()} ${x()} ${y()}`,
    () => `invert_rect ${x()} ${y()} ${x()} ${y()}`,
    () => `circle ${x()} ${y()} ${random(150) + 1} ${random(150) + 1} ${random(2)}`,
    () => `thick_line ${x()} ${y()} ${x()} ${y()} ${random(30) + 1} ${random(2)}`,
    () => { const cx = x(), cy = y(), r = random(120) + 10;
      return `fill_sector ${cx} ${cy} ${cx + r} ${cy} ${cx} ${cy - r} ${random(r)} ${random(20) + 1}`; },
    () => `text_p "planar16 ${random(1000)}" ${x()} ${y()}`,
    () => `scaled_text_p "SCALED ${random(100)}" ${x()} ${y()} ${random(4) + 1}`,
    () => `set_colour ${random(16)}`,
    () => ["normal_mode", "xor_mode", "highlight_mode"][random(3)],
  ];
  const lines = ["enter_graphics 4", "set_clip 0 0 1023 767"];
  for (let i = 0; i < calls; ++i) {
    if (i % 1000 === 999) lines.push(`set_scale ${random(3) + 1}`, `set_origin ${random(64)} ${random(64)}`);
    lines.push(kinds[random(kinds.length)]());
  }
  return lines.join("\n") + "\n";
}

function best(times) {
  return Math.min(...times);
}

function nativeTimes(file) {
  const times = [];
  for (let round = 0; round < kRounds; ++round) {
    const start = process.hrtime.bigint();
    const run = spawnSync(runnerPath, ["run", file, "--quiet"], { encoding: "utf8", maxBuffer: 1 << 30 });
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (run.status !== 0) throw new Error(`planar16 run: status ${run.status}: ${run.stderr}`);
  }
  return times;
}

// The page's Run: the script's bytes in, the printed lines and the screen out.
async function nodeTimes(script) {
  const module = await require(path.join(pageDir, "planar16.js"))();
  const times = [];
  for (let round = 0; round < kRounds; ++round) {
    const start = process.hrtime.bigint();
    const run = new module.Run(new TextEncoder().encode(script), "large.calls", undefined);
    run.printed();
    run.screenRgba();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (run.status() !== 0) throw new Error(run.messages());
    run.delete();
  }
  return times;
}

// The time the page itself reports for Run.
async function chromiumTimes(script) {
  const { launch } = require("../test/browser.cjs");
  const { browser, close } = await launch(chromium);
  try {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(path.join(pageDir, "index.html")).href);
    await page.waitForFunction(() => document.getElementById("status").dataset.run === "done");
    await page.$eval("#editor", (editor, text) => { editor.value = text; }, script);
    const times = [];
    for (let round = 0; round < kRounds; ++round) {
      await page.click("#run");
      // The run goes on in the page's worker.
      await page.waitForFunction(() => document.body.dataset.pending === "0");
      const status = await page.$eval("#status", (s) => s.textContent);
      const match = /ran \d+ lines in ([\d.]+) ms/.exec(status);
      if (!match) throw new Error(`the page says: ${status}`);
      times.push(Number(match[1]));
    }
    return times;
  } finally {
    await close();
  }
}

async function main() {
  const script = largeScript(40000);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "planar16-speed-"));
  const file = path.join(work, "large.calls");
  fs.writeFileSync(file, script);
  try {
    const calls = script.split("\n").length - 1;
    const native = best(nativeTimes(file));
    console.log(`large script: ${calls} lines, best of ${kRounds} rounds`);
    console.log(`native planar16 run        ${native.toFixed(1).padStart(8)} ms`);
    const report = (what, ms) =>
      console.log(`${what.padEnd(27)}${ms.toFixed(1).padStart(8)} ms   ${(ms / native).toFixed(2)}x native`);
    report("WebAssembly under node", best(await nodeTimes(script)));
    if (chromium) report("WebAssembly in Chromium", best(await chromiumTimes(script)));
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.message || e);
  process.exit(1);
});
