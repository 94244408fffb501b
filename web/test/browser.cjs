// Headless Chromium for the page's test and benchmark: the system's browser (nothing is
// downloaded), driven over the DevTools protocol by puppeteer-core, with a fresh
// profile and no network of its own.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

async function launch(executablePath) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "planar16-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
    "--no-first-run", "--disable-sync",
  ];
  // Chromium's sandbox does not run as root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath, headless: true, pipe: true, userDataDir: profile, args });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

module.exports = { launch };
