// What the playground's browser tests share: the system Chromium through playwright-core,
// a static server for the site, and the `sigma400` command for the pictures to compare with.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

// Paths from the environment are taken from the current folder, the defaults from the
// repository's root.
export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const site = path.resolve(root, process.env.SIGMA400_SITE || "build-web/site");
export const command = path.resolve(process.env.SIGMA400_COMMAND || path.join(root, "build/sigma400"));
export const chromiumPath = process.env.SIGMA400_CHROMIUM || "/usr/bin/chromium";
export const fileUrl = pathToFileURL(path.join(site, "index.html")).href;

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    // Chromium's sandbox refuses to start as root; as any other user it stays on.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}

// A page that fails its test on any script error or console error of the page.
export async function openPage(browser, url, viewport = { width: 1400, height: 900 }) {
  const page = await browser.newPage({ viewport, acceptDownloads: true });
  const problems = [];
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("console", (m) => {
    if (m.type() === "error") problems.push(`console error: ${m.text()}`);
  });
  page.problems = problems;
  await page.goto(url);
  await page.waitForSelector("body[data-ready=true]", { timeout: 15000 });
  await settled(page);
  return page;
}

// Waits until the runs that the last input asked for have ended and the page has drawn
// them: the page marks the body data-run="running" from the input to the last run's end.
export async function settled(page, timeout = 30000) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.waitForFunction(() => document.body.dataset.run !== "running", null, { timeout, polling: 5 });
}

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm" };

// Serves the site on a free local port; resolves to { url, close }.
export function serve() {
  return new Promise((resolve) => {
    const server = http.createServer((req, res) => {
      const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
      const file = path.join(site, name === "/" ? "index.html" : name);
      if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" });
      fs.createReadStream(file).pipe(res);
    });
    server.listen(0, "127.0.0.1", () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

// Runs `sigma400 run NAME` on `text` saved as NAME in a fresh folder: exit status, standard
// output and error, and the PNG and state it wrote (null when none).
export function runCommand(text, name = "script.s4", extra = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sigma400-web-"));
  try {
    fs.writeFileSync(path.join(dir, name), text);
    const r = spawnSync(command, ["run", name, "-o", "out.png", "--state", "state.json", ...extra],
      { cwd: dir, encoding: "utf8" });
    const maybe = (f, enc) => (fs.existsSync(path.join(dir, f)) ? fs.readFileSync(path.join(dir, f), enc) : null);
    return { status: r.status, stdout: r.stdout, stderr: r.stderr, png: maybe("out.png"), state: maybe("state.json", "utf8") };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// `sigma400 COMMAND NAME` on `bytes` saved as NAME in a fresh folder: its status, what it
// wrote on standard output, and its lines on standard error.
function commandOn(command_, bytes, name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sigma400-web-"));
  try {
    fs.writeFileSync(path.join(dir, name), bytes);
    const r = spawnSync(command, [command_, name], { cwd: dir, encoding: "utf8" });
    return { status: r.status, script: r.stdout, warnings: r.stderr.split("\n").filter(Boolean) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// `sigma400 script NAME` on the recording `bytes`: the script it writes, and its warnings.
export function scriptOfRecording(bytes, name) {
  return commandOn("script", bytes, name);
}

// `sigma400 dxf NAME` on `bytes`: the script it writes, and its warnings' lines.
export function convertDxf(bytes, name) {
  return commandOn("dxf", bytes, name);
}

export function demoPng() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sigma400-web-"));
  try {
    execFileSync(command, ["demo", "-o", path.join(dir, "demo.png")]);
    return fs.readFileSync(path.join(dir, "demo.png"));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Compares the page's canvas with a PNG, decoded by the browser itself: the number of pixels
// that differ and the first of them.
export async function compareCanvas(page, png) {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
      { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const off = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = off.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const want = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const canvas = document.getElementById("screen");
    const got = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    if (bitmap.width !== canvas.width || bitmap.height !== canvas.height) {
      return { size: `${bitmap.width}x${bitmap.height} against ${canvas.width}x${canvas.height}` };
    }
    let differing = 0;
    let first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2] || got[i + 3] !== 255) {
        if (!first) first = { x: (i / 4) % canvas.width, y: Math.floor(i / 4 / canvas.width) };
        differing++;
      }
    }
    return { differing, first };
  }, Buffer.from(png).toString("base64"));
}

// The canvas's pixels as a base64 string of RGBA bytes, to tell two pictures apart.
export async function canvasDigest(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let h = 0x811c9dc5;
    for (const b of data) h = Math.imul(h ^ b, 0x01000193) >>> 0;
    return h;
  });
}

// Replaces the editor's text by typing `text` key by key.
export async function typeScript(page, text) {
  await page.click("#script");
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  await page.keyboard.type(text);
  await settled(page);
}
