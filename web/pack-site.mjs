// Lays out the playground's static site: the page's files, the WebAssembly module (as the
// .wasm and, for a page opened from the file system, as sigma400-wasm.js), the worker's
// source as one text (worker-source.js), the scripts of examples/ as examples.js, each
// slot's line from the slot guide as slot-guide.js, and the two documents the page links to
// (docs/scripts.md, docs/slots.md). The site is put together beside its place and then moved
// there, so it is either whole or as it was.
//   node web/pack-site.mjs WASM_BUILD_DIR SITE_DIR
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const [wasmDir, siteDir] = process.argv.slice(2);
if (!wasmDir || !siteDir) {
  console.error("usage: node web/pack-site.mjs WASM_BUILD_DIR SITE_DIR");
  process.exit(2);
}

const read = (file) => fs.readFileSync(file, "utf8");
const scripts = (dir) =>
  fs.readdirSync(dir).filter((f) => f.endsWith(".s4")).sort().map((f) => path.join(dir, f));

// The demo first, as `sigma400 demo` draws it: the scripts of examples/demo in name order,
// one after the other; then every other script of examples/.
const demoParts = scripts(path.join(root, "examples", "demo"));
const joined = demoParts.map(read).map((t) => (t.endsWith("\n") ? t : t + "\n")).join("");
const examples = [{ file: "demo.s4", label: "demo (examples/demo)", text: joined }];
for (const file of scripts(path.join(root, "examples"))) {
  const name = path.basename(file);
  examples.push({ file: name, label: name, text: read(file) });
}

// Each slot's line from the slot guide (docs/slots.md): the first sentence of its entry
// after the call forms, as the slot list shows it. An entry is the text under a "#### "
// heading, which names the slots it covers, up to the next heading; a '#' inside a fenced
// block is no heading.
function slotLines(guide) {
  const lines = {};
  let names = null;
  let body = [];
  let fenced = false;
  const flush = () => {
    if (!names) return;
    const text = body.join(" ").replace(/\s+/g, " ").trim();
    // The call forms: `Call args` (world) · `Other` → `result` `{...}`, then ". " or ": ".
    const rest = text.replace(/^(?:`[^`]*`|\((?:world|screen)\)|[·→,]|\d+|\s)+[.:]?\s*/, "");
    const sentence = /^(.*?[.!?])(?:\s+(?=[A-Z`"(])|$)/.exec(rest);
    const plain = (sentence ? sentence[1] : rest).replace(/`/g, "").replace(/\*\*/g, "");
    const line = plain.charAt(0).toUpperCase() + plain.slice(1);
    const anchor = names.join(", ").toLowerCase().replace(/[^a-z0-9 -]/g, "").replace(/ /g, "-");
    for (const name of names) lines[name] = { line, anchor };
  };
  for (const line of guide.split("\n")) {
    if (line.startsWith("```")) fenced = !fenced;
    if (!fenced && line.startsWith("#")) {
      flush();
      names = line.startsWith("#### ") ? line.slice(5).split(", ") : null;
      body = [];
    } else if (names) {
      body.push(line);
    }
  }
  flush();
  return lines;
}

const temporary = `${siteDir}.tmp-${process.pid}`;
fs.rmSync(temporary, { recursive: true, force: true });
fs.mkdirSync(path.join(temporary, "docs"), { recursive: true });
for (const file of fs.readdirSync(path.join(here, "page"))) {
  fs.copyFileSync(path.join(here, "page", file), path.join(temporary, file));
}
// The documents the page links to: the script reference and the slot guide.
for (const file of ["scripts.md", "slots.md"]) {
  fs.copyFileSync(path.join(root, "docs", file), path.join(temporary, "docs", file));
}
fs.copyFileSync(path.join(wasmDir, "sigma400.js"), path.join(temporary, "sigma400.js"));
const wasm = fs.readFileSync(path.join(wasmDir, "sigma400.wasm"));
fs.writeFileSync(path.join(temporary, "sigma400.wasm"), wasm);
fs.writeFileSync(path.join(temporary, "sigma400-wasm.js"),
  "// sigma400.wasm as base64, for a page opened from the file system.\n" +
  `globalThis.sigma400WasmBase64 = "${wasm.toString("base64")}";\n`);
fs.writeFileSync(path.join(temporary, "examples.js"),
  "// The scripts of examples/, the demo first.\n" +
  `globalThis.sigma400Examples = ${JSON.stringify(examples, null, 1)};\n`);
fs.writeFileSync(path.join(temporary, "slot-guide.js"),
  "// Each slot's line from docs/slots.md, and its entry's anchor there.\n" +
  `globalThis.sigma400SlotGuide = ${JSON.stringify(slotLines(read(path.join(root, "docs", "slots.md"))), null, 1)};\n`);
// The worker's whole source, the module's glue first, for a worker made from it as a blob:
// a page opened from the file system may not start a worker from a file.
const workerSource = [path.join(wasmDir, "sigma400.js"), path.join(here, "page", "bridge.js"),
  path.join(here, "page", "worker.js")].map(read).join("\n");
fs.writeFileSync(path.join(temporary, "worker-source.js"),
  "// The page's worker (sigma400.js, bridge.js, worker.js) as one text.\n" +
  `globalThis.sigma400WorkerSource = ${JSON.stringify(workerSource)};\n`);

const old = `${siteDir}.old-${process.pid}`;
if (fs.existsSync(siteDir)) fs.renameSync(siteDir, old);
fs.renameSync(temporary, siteDir);
fs.rmSync(old, { recursive: true, force: true });
console.log(`scripts/build-web: ${siteDir}/index.html (${examples.length} examples, ` +
  `${Math.round(wasm.length / 1024)} KiB of WebAssembly)`);
