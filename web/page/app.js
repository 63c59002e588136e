// The playground page: runs the script in the editor through the driver compiled to
// WebAssembly on every change and shows the screen, the result lines and the driver state.
"use strict";

const WIDTH = 640;
const HEIGHT = 400;
const LINK_NAME = "script.s4"; // the name a script from a link goes by

// The WebAssembly module. Served over http(s) it loads sigma400.wasm; opened from the file
// system, where the browser fetches no files, it takes the same bytes from sigma400-wasm.js.
async function loadModule() {
  const inline = () =>
    new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "sigma400-wasm.js";
      script.onload = () => {
        const text = atob(globalThis.sigma400WasmBase64);
        resolve(Uint8Array.from(text, (c) => c.charCodeAt(0)));
      };
      script.onerror = () => reject(new Error("sigma400-wasm.js could not be loaded"));
      document.head.append(script);
    });
  if (location.protocol !== "file:") {
    try {
      return await createSigma400({ printErr: () => {} });
    } catch {
      // A server that does not hand out the .wasm: fall back to the inline copy.
    }
  }
  return createSigma400({ wasmBinary: await inline() });
}

// Status codes of libsigma400 (sigma400/sigma400.h) that the page tells apart.
const SIGMA400_OK = 0;
const SIGMA400_ERROR_DRIVER = 12;
const SIGMA400_ERROR_SCRIPT = 13;

// The machine in the module, through the page's C entry points over libsigma400.
class Machine {
  constructor(module) {
    this.m = module;
    this.palette = this.bytes(module._s4p_palette(), 64); // RGBA for each pixel value
    this.slots = JSON.parse(module.UTF8ToString(module._s4p_slots()));
  }

  bytes(pointer, length) {
    return this.m.HEAPU8.slice(pointer, pointer + length);
  }

  // Checks `text` and runs its first `steps` calls (all for -1): the report and the screen's
  // pixel values.
  run(name, text, steps) {
    const m = this.m;
    const bytes = new TextEncoder().encode(text);
    const nameBytes = new TextEncoder().encode(name + "\0");
    const textAt = m._malloc(bytes.length + 1);
    const nameAt = m._malloc(nameBytes.length);
    m.HEAPU8.set(bytes, textAt);
    m.HEAPU8.set(nameBytes, nameAt);
    try {
      m._s4p_run(nameAt, textAt, bytes.length, steps);
    } finally {
      m._free(textAt);
      m._free(nameAt);
    }
    const report = JSON.parse(m.UTF8ToString(m._s4p_report()));
    const pixels = this.bytes(m._s4p_pixels(), WIDTH * HEIGHT);
    return { report, pixels };
  }
}

// The calls of a script that reads without errors, as [line, slot name]: one call to each
// line that holds more than blanks and a comment, named by its first word.
function callsOf(text) {
  const calls = [];
  text.split("\n").forEach((line, i) => {
    const m = /^[ \t\v\f]*([^ \t\v\f\r#]+)/.exec(line);
    if (m) calls.push([i + 1, m[1]]);
  });
  return calls;
}

const ui = {
  examples: document.getElementById("examples"),
  editor: new Editor(document.getElementById("script"), document.getElementById("gutter"),
    document.getElementById("backdrop")),
  messages: document.getElementById("messages"),
  timing: document.getElementById("timing"),
  scale: document.getElementById("scale"),
  frame: document.getElementById("screen-frame"),
  canvas: document.getElementById("screen"),
  step: document.getElementById("step"),
  stepLabel: document.getElementById("step-label"),
  play: document.getElementById("play"),
  inspector: document.getElementById("inspector"),
  json: document.getElementById("json"),
  state: document.getElementById("state"),
  slots: document.querySelector("#slots tbody"),
  downloadPng: document.getElementById("download-png"),
  downloadScript: document.getElementById("download-script"),
};

const page = {
  machine: null,
  name: "demo.s4", // the script's name in messages and downloads
  calls: [], // [line, slot] of every call of the last script that ran
  following: true, // the step slider sits at the last call and stays there as calls are added
  shown: null, // the last run that drew: {report, pixels, state}
  pending: false,
  fragmentTimer: 0,
  playTimer: 0,
  switching: Promise.resolve(), // the example switches under way, in order
};

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// ---- Running ------------------------------------------------------------------------------

function scheduleRender() {
  if (page.pending) return;
  page.pending = true;
  requestAnimationFrame(() => {
    page.pending = false;
    try {
      render();
    } catch (error) {
      // The module stopped (a trap inside it): nothing more can run until the page reloads.
      ui.messages.replaceChildren(element("div", "failure",
        `The driver's module stopped (${error.message || error}); reload the page to go on. The script is kept in the link.`));
      document.body.dataset.status = "stopped";
    }
  });
}

function render() {
  const text = ui.editor.text;
  const steps = page.following ? -1 : Number(ui.step.value);
  const started = performance.now();
  const run = page.machine.run(page.name, text, steps);
  const report = run.report;
  const ran = report.status === SIGMA400_OK || report.status === SIGMA400_ERROR_DRIVER;
  if (ran) {
    page.calls = callsOf(text);
    ui.step.max = String(page.calls.length);
    ui.step.value = String(page.following ? page.calls.length : Math.min(steps, page.calls.length));
    run.state = JSON.parse(report.state);
    page.shown = run;
    draw(run.pixels);
    ui.json.textContent = report.json;
    ui.state.textContent = report.state;
  }
  const elapsed = performance.now() - started; // the run and the drawing
  ui.frame.classList.toggle("stale", !ran);
  ui.timing.textContent = ran
    ? `${report.calls} of ${page.calls.length} calls in ${elapsed.toFixed(1)} ms`
    : report.status === SIGMA400_ERROR_SCRIPT
      ? "the script has errors: the last picture that ran is shown"
      : "the script could not run";
  showMessages(report);
  showStep();
  ui.editor.mark(report.errors, stepLine());
  document.body.dataset.status = String(report.status);
  document.body.dataset.rendered = String(Number(document.body.dataset.rendered || 0) + 1);
}

function draw(pixels) {
  const context = ui.canvas.getContext("2d");
  const image = context.createImageData(WIDTH, HEIGHT);
  const rgba = new Uint32Array(image.data.buffer);
  const colours = new Uint32Array(16);
  const bytes = new Uint8Array(colours.buffer);
  bytes.set(page.machine.palette);
  for (let i = 0; i < pixels.length; i++) rgba[i] = colours[pixels[i]];
  context.putImageData(image, 0, 0);
}

// The run's messages as `sigma400 run` writes them on standard error; an error's line takes
// the caret to its place.
function showMessages(report) {
  ui.messages.replaceChildren();
  const place = new RegExp(`^${page.name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}:(\\d+):(\\d+): error: `);
  for (const text of report.messages.split("\n").filter((t) => t !== "")) {
    const at = place.exec(text);
    if (!at) {
      ui.messages.append(element("div", "console", text));
      continue;
    }
    const line = element("a", "error", text);
    line.href = "#";
    line.addEventListener("click", (event) => {
      event.preventDefault();
      ui.editor.reveal(Number(at[1]), Math.max(1, Number(at[2])));
    });
    ui.messages.append(line);
  }
  if (report.failure) ui.messages.append(element("div", "failure", report.failure));
  if (!ui.messages.childElementCount) ui.messages.append(element("span", "ok", "The script ran without errors."));
}

function stepLine() {
  const k = Number(ui.step.value);
  return !page.following && k > 0 && k <= page.calls.length ? page.calls[k - 1][0] : 0;
}

function showStep() {
  const k = Number(ui.step.value);
  const n = page.calls.length;
  if (k === 0) {
    ui.stepLabel.textContent = `before the first call (LoadEntry only)`;
  } else {
    const [line, slot] = page.calls[k - 1];
    ui.stepLabel.textContent = `call ${k} of ${n}: line ${line}, ${slot}`;
  }
}

// Play runs the slider from the first call to the last, a call a frame; Stop or any move of
// the slider ends it.
function play() {
  if (page.playTimer) {
    stopPlaying();
    return;
  }
  if (Number(ui.step.value) >= page.calls.length) ui.step.value = "0";
  ui.play.textContent = "Stop";
  const next = () => {
    const k = Number(ui.step.value) + 1;
    ui.step.value = String(Math.min(k, page.calls.length));
    page.following = k >= page.calls.length;
    render();
    if (page.following) stopPlaying();
    else page.playTimer = requestAnimationFrame(next);
  };
  page.playTimer = requestAnimationFrame(next);
}

function stopPlaying() {
  cancelAnimationFrame(page.playTimer);
  page.playTimer = 0;
  ui.play.textContent = "Play";
}

// ---- The pixel inspector -----------------------------------------------------------------

// The world coordinates inside the window that the view maps to screen column (axis "X") or
// row ("Y") `screen`, as "120" or "120..121", or null for none. The driver maps world w to
// ZoomTable(w - windowMin) + origin, and the table holds offset div zoom.
function worldRange(state, axis, screen) {
  const min = state[`window${axis}Min`];
  const max = state[`window${axis}Max`];
  const zoom = state.zoom || 1;
  const k = screen - state[`origin${axis}`];
  if (k < 0 || min > max) return null;
  const lo = min + k * zoom;
  const hi = Math.min(max, lo + zoom - 1);
  if (lo > max) return null;
  return lo === hi ? String(lo) : `${lo}..${hi}`;
}

function inspect(event) {
  const run = page.shown;
  if (!run) return;
  const rect = ui.canvas.getBoundingClientRect();
  const x = Math.floor(((event.clientX - rect.left) * WIDTH) / rect.width);
  const y = Math.floor(((event.clientY - rect.top) * HEIGHT) / rect.height);
  if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) return;
  const value = run.pixels[y * WIDTH + x];
  const wx = worldRange(run.state, "X", x);
  const wy = worldRange(run.state, "Y", y);
  const world = wx !== null && wy !== null ? `world x ${wx}, y ${wy}` : "outside the window of the view";
  const bits = [3, 2, 1, 0].map((p) => (value >> p) & 1).join("");
  const p = page.machine.palette;
  const swatch = element("span", "swatch");
  swatch.style.background = `rgb(${p[4 * value]}, ${p[4 * value + 1]}, ${p[4 * value + 2]})`;
  ui.inspector.replaceChildren(
    element("div", "", `screen x ${x}, y ${y} · ${world}`),
    element("div", "", `colour ${value} `),
  );
  ui.inspector.lastChild.append(swatch, ` planes 3..0: ${bits}`);
  ui.inspector.dataset.x = x;
  ui.inspector.dataset.y = y;
  ui.inspector.dataset.value = value;
}

// ---- The script's sources: examples and the link -------------------------------------------

function fillExamples() {
  for (const example of globalThis.sigma400Examples) {
    const option = element("option", "", example.label);
    option.value = example.file;
    ui.examples.append(option);
  }
  const own = element("option", "", "(your script)");
  own.value = "";
  own.hidden = true;
  ui.examples.append(own);
}

// The menu names the example the editor holds, or says that the script is the user's own.
function showSource() {
  const match = globalThis.sigma400Examples.find((e) => e.text === ui.editor.text);
  const own = ui.examples.querySelector('option[value=""]');
  own.textContent = page.name === LINK_NAME ? "(your script)" : `${page.name}, edited`;
  ui.examples.value = match ? match.file : "";
}

function exampleNamed(file) {
  return globalThis.sigma400Examples.find((e) => e.file === file);
}

function openScript(name, text) {
  stopPlaying();
  page.name = name;
  page.following = true;
  ui.editor.text = text;
  showSource();
  render();
}

async function openFromFragment() {
  let text = null;
  try {
    text = await Codec.scriptFromFragment(location.hash);
  } catch (error) {
    openScript("demo.s4", exampleNamed("demo.s4").text);
    ui.messages.prepend(element("div", "failure", `This link's script could not be opened: ${error.message}. The demo is shown instead.`));
    return;
  }
  if (text === null) {
    openScript("demo.s4", exampleNamed("demo.s4").text);
    return;
  }
  const match = globalThis.sigma400Examples.find((e) => e.text === text);
  openScript(match ? match.file : LINK_NAME, text);
}

// The fragment follows the script a moment after the last change, without adding to the
// history: Back leaves the page as it always would.
function scheduleFragment() {
  clearTimeout(page.fragmentTimer);
  page.fragmentTimer = setTimeout(writeFragment, 250);
}

async function writeFragment() {
  clearTimeout(page.fragmentTimer);
  const fragment = await Codec.scriptToFragment(ui.editor.text);
  if (fragment !== location.hash) history.replaceState(null, "", fragment);
}

// ---- Downloads ------------------------------------------------------------------------------

function baseName() {
  return page.name.replace(/\.s4$/, "");
}

function save(blob, name) {
  const url = URL.createObjectURL(blob);
  const a = element("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// ---- Slots ---------------------------------------------------------------------------------

function fillSlots() {
  for (const slot of page.machine.slots) {
    const row = element("tr");
    row.append(element("td", "", String(slot.number)), element("td", "", slot.name));
    const args = element("td");
    slot.args.forEach((a, i) => {
      if (i) args.append(", ");
      args.append(element("span", a.out ? "arg out" : "arg", `${a.kind} ${a.name}`));
    });
    if (!slot.args.length) args.append("none");
    row.append(args, element("td", "", String(slot.bytes)), element("td", "", slot.result));
    ui.slots.append(row);
  }
}

// ---- Wiring ---------------------------------------------------------------------------------

// Each screen pixel becomes a whole number of device pixels: the scale times the display's
// pixel ratio rounded, so that no pixel is drawn wider than its neighbours.
function setScale() {
  const ratio = window.devicePixelRatio || 1;
  const device = Number(ui.scale.value) * Math.max(1, Math.round(ratio));
  ui.canvas.style.width = `${(WIDTH * device) / ratio}px`;
  ui.canvas.style.height = `${(HEIGHT * device) / ratio}px`;
}

async function main() {
  fillExamples();
  try {
    page.machine = new Machine(await loadModule());
  } catch (error) {
    ui.messages.replaceChildren(element("div", "failure", `The driver's WebAssembly module could not be loaded: ${error.message || error}`));
    return;
  }
  fillSlots();
  setScale();

  ui.editor.textarea.addEventListener("input", () => {
    stopPlaying();
    showSource();
    scheduleRender();
    scheduleFragment();
  });
  ui.play.addEventListener("click", play);
  ui.step.addEventListener("input", () => {
    stopPlaying();
    page.following = Number(ui.step.value) === page.calls.length;
    scheduleRender();
  });
  ui.scale.addEventListener("change", setScale);
  window.addEventListener("resize", setScale); // also when the page moves to another display
  ui.canvas.addEventListener("mousemove", inspect);
  ui.examples.addEventListener("change", () => {
    const example = exampleNamed(ui.examples.value);
    if (!example) return;
    // The script being left keeps its own history entry, so Back brings it back. Switches
    // follow one another in order, each entry written before the next is made.
    page.switching = page.switching.then(async () => {
      const fragment = await Codec.scriptToFragment(example.text);
      await writeFragment();
      openScript(example.file, example.text);
      history.pushState(null, "", fragment);
    });
  });
  window.addEventListener("hashchange", openFromFragment);
  ui.downloadScript.addEventListener("click", (event) => {
    event.preventDefault();
    save(new Blob([ui.editor.text], { type: "text/plain" }), `${baseName()}.s4`);
  });
  ui.downloadPng.addEventListener("click", async (event) => {
    event.preventDefault();
    if (!page.shown) return;
    save(await Codec.encodePng(page.shown.pixels, WIDTH, HEIGHT, page.machine.palette), `${baseName()}.png`);
  });

  await openFromFragment();
  document.body.dataset.ready = "true";
}

main();
