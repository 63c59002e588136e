// Lays out the playground's static site: the page's files, the WebAssembly module (as the
// .wasm and, for a page opened from the file system, as sigma400-wasm.js), and the scripts of
// examples/ as examples.js. The site is put together beside its place and then moved there,
// so it is either whole or as it was.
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

const temporary = `${siteDir}.tmp-${process.pid}`;
fs.rmSync(temporary, { recursive: true, force: true });
fs.mkdirSync(temporary, { recursive: true });
for (const file of fs.readdirSync(path.join(here, "page"))) {
  fs.copyFileSync(path.join(here, "page", file), path.join(temporary, file));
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

const old = `${siteDir}.old-${process.pid}`;
if (fs.existsSync(siteDir)) fs.renameSync(siteDir, old);
fs.renameSync(temporary, siteDir);
fs.rmSync(old, { recursive: true, force: true });
console.log(`scripts/build-web: ${siteDir}/index.html (${examples.length} examples, ` +
  `${Math.round(wasm.length / 1024)} KiB of WebAssembly)`);
