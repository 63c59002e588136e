// The playground page: runs the script in the editor through the driver compiled to
// WebAssembly on every change and shows the screen, the result lines and the driver state.
// The runs go in a worker (worker.js), one at a time: typing never waits for a run, the
// picture follows when the run ends, and a run past the time budget is stopped.
"use strict";

const LINK_NAME = "script.s4"; // the name a script from a link, or a typed one, goes by
// A script of more lines than this is run again only after a pause in typing.
const PAUSE_LINES = 20000;
const PAUSE_MS = 400;
const SUPERSEDE_MS = 250; // a run that has taken this long is stopped for a newer request
const RESULT_LINES_SHOWN = 5000; // result lines beyond these are left out of the panel

// The WebAssembly module, compiled. Served over http(s) it comes from sigma400.wasm; opened
// from the file system, where the browser fetches no files, from sigma400-wasm.js.
async function compileModule() {
  if (location.protocol !== "file:") {
    try {
      const response = await fetch("sigma400.wasm");
      if (response.ok) return await WebAssembly.compile(await response.arrayBuffer());
    } catch {
      // A server that does not hand out the .wasm: fall back to the inline copy.
    }
  }
  await new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = "sigma400-wasm.js";
    script.onload = resolve;
    script.onerror = () => reject(new Error("sigma400-wasm.js could not be loaded"));
    document.head.append(script);
  });
  const text = atob(globalThis.sigma400WasmBase64);
  return WebAssembly.compile(Uint8Array.from(text, (c) => c.charCodeAt(0)));
}

// The worker that runs scripts: one run at a time, each within the time budget. A run that
// outlasts it, or that a newer request stops, ends with the worker, and a fresh worker
// takes its place.
class Runner {
  constructor(module) {
    this.module = module;
    this.source = URL.createObjectURL(new Blob([globalThis.sigma400WorkerSource], { type: "text/javascript" }));
    this.busy = false;
    this.finish = null; // ends the run under way with an answer
  }

  // A worker of its own beside the runs, for an opener's one conversion (openers.js):
  // resolves to it once it holds the module.
  spare() {
    return new Promise((resolve, reject) => {
      const worker = new Worker(this.source);
      worker.onmessage = (event) => {
        if (event.data.type === "ready") resolve(worker);
        else {
          worker.terminate();
          reject(new Error(event.data.message));
        }
      };
      worker.onerror = (event) => reject(new Error(event.message || "the worker did not start"));
      worker.postMessage({ type: "start", module: this.module });
    });
  }

  // Starts a worker; resolves to the library's facts.
  start() {
    this.worker?.terminate();
    const worker = new Worker(this.source);
    this.worker = worker;
    this.ready = new Promise((resolve, reject) => {
      worker.onmessage = (event) => {
        if (event.data.type === "ready") resolve(event.data.facts);
        else reject(new Error(event.data.message));
      };
      worker.onerror = (event) => reject(new Error(event.message || "the worker did not start"));
      worker.postMessage({ type: "start", module: this.module });
    });
    this.ready.catch(() => {});
    return this.ready;
  }

  // Runs one request; resolves to {result, ms}, {timedOut: true} when the budget ran out,
  // {cancelled: true} when cancel() stopped it, or {stopped: message} when the module failed.
  run(request, budgetMs) {
    this.busy = true;
    this.started = performance.now();
    return new Promise((resolve) => {
      this.finish = (answer) => {
        clearTimeout(this.timer);
        this.busy = false;
        this.finish = null;
        resolve(answer);
      };
      this.ready.then(() => {
        if (!this.busy) return;
        this.started = performance.now();
        this.setBudget(budgetMs);
        this.worker.onmessage = (event) => {
          const m = event.data;
          if (m.type === "done") this.finish({ result: m.result, ms: m.ms });
          else if (m.type === "stopped") {
            this.start();
            this.finish({ stopped: m.message });
          }
        };
        this.worker.postMessage({ type: "run", ...request });
      }, (error) => this.finish({ stopped: error.message }));
    });
  }

  // Gives the run under way `budgetMs` from its start: a run already past it stops at once.
  setBudget(budgetMs) {
    if (!this.finish) return;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.start();
      this.finish({ timedOut: true });
    }, Math.max(0, this.started + budgetMs - performance.now()));
  }

  // How long the run under way has taken, in ms (0 for none).
  age() {
    return this.busy ? performance.now() - this.started : 0;
  }

  // Stops the run under way, if any.
  cancel() {
    if (!this.finish) return;
    this.start();
    this.finish({ cancelled: true });
  }
}

const ui = {
  examples: document.getElementById("examples"),
  editor: new Editor(document.getElementById("script"), document.getElementById("gutter"),
    document.getElementById("backdrop")),
  messages: document.getElementById("messages"),
  notice: document.getElementById("notice"),
  linkNotice: document.getElementById("link-notice"),
  timing: document.getElementById("timing"),
  scale: document.getElementById("scale"),
  budget: document.getElementById("budget"),
  frame: document.getElementById("screen-frame"),
  canvas: document.getElementById("screen"),
  step: document.getElementById("step"),
  stepLabel: document.getElementById("step-label"),
  play: document.getElementById("play"),
  speed: document.getElementById("speed"),
  toEnd: document.getElementById("to-end"),
  inspector: document.getElementById("inspector"),
  json: document.getElementById("json"),
  state: document.querySelector("#state tbody"),
  slots: document.querySelector("#slots tbody"),
  downloadPng: document.getElementById("download-png"),
  downloadScript: document.getElementById("download-script"),
  downloadLines: document.getElementById("download-lines"),
  downloadState: document.getElementById("download-state"),
  openFile: document.getElementById("open-file"),
};

const INSPECTOR_HINT = ui.inspector.textContent;

const page = {
  runner: null,
  facts: null, // the screen's size, the palette and the slot table, from the module
  name: "demo.s4", // the script's name in messages and downloads
  calls: [], // [line, slot] of every call of the last script that ran
  following: true, // the step slider sits at the last call and stays there as calls are added
  shown: null, // the last run that drew: {report, pixels, view}, or null after a stopped run
  fresh: false, // `shown` is the run of the script as it stands (not an earlier script's)
  wanted: false, // a run is wanted for the editor's text as it is now
  pauseTimer: 0,
  fragmentTimer: 0,
  playing: false,
  pointer: null, // the screen pixel under the mouse, or null
  switching: Promise.resolve(), // the example switches under way, in order
};

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// ---- Running ------------------------------------------------------------------------------

// Asks for a run of the editor's text at the slider's step. A run under way is left to end,
// unless it has already taken SUPERSEDE_MS; the newest request follows it.
function requestRun() {
  page.wanted = true;
  document.body.dataset.run = "running";
  if (!page.runner) return;
  if (page.runner.age() > SUPERSEDE_MS) page.runner.cancel();
  if (!page.runner.busy) runNext();
}

async function runNext() {
  if (!page.wanted) return;
  page.wanted = false;
  const request = {
    name: page.name,
    text: ui.editor.text,
    steps: page.following ? -1 : Number(ui.step.value),
  };
  const answer = await page.runner.run(request, budgetMs());
  if (answer.result) {
    show(answer.result, answer.ms);
  } else if (answer.cancelled) {
    // A newer request follows.
  } else if (answer.timedOut) {
    stopPlaying();
    showStopped(`The script ran for more than the time budget of ${budgetSeconds()} s and was stopped, ` +
      "so it has no picture, result lines or state. Give it more time:", true);
  } else {
    stopPlaying();
    showStopped(`The driver's module stopped (${answer.stopped}); it was started again. ` +
      "The script is kept in the link.", false);
  }
  // A cancelled run's answer comes after the run that replaced it has started.
  if (page.runner.busy) return;
  if (page.playing && !page.wanted) requestAnimationFrame(playNext);
  else if (!page.wanted && !page.pauseTimer) document.body.dataset.run = "idle";
  runNext();
}

function budgetSeconds() {
  const seconds = Number(ui.budget.value);
  return Number.isFinite(seconds) && seconds > 0 ? seconds : 5;
}

function budgetMs() {
  return budgetSeconds() * 1000;
}

// The time budget ran out, or the module stopped: the message, and for the budget a way to
// raise it and run again. No run of this script took place, so every place that shows a run
// says so, and nothing of an earlier run stays on view as if it were this one's.
function showStopped(text, offerMore) {
  const box = element("div", "failure", text);
  if (offerMore) {
    const more = element("button", "", `Run with ${budgetSeconds() * 4} s`);
    more.type = "button";
    more.id = "more-time";
    more.addEventListener("click", () => {
      ui.budget.value = String(budgetSeconds() * 4);
      ui.notice.replaceChildren();
      requestRun();
    });
    box.append(" ", more);
  }
  ui.notice.replaceChildren(box);
  const why = offerMore ? `stopped by the time budget of ${budgetSeconds()} s` : "stopped: the driver's module failed";
  page.shown = null;
  setFresh(false);
  clearInspector();
  const context = ui.canvas.getContext("2d");
  context.clearRect(0, 0, ui.canvas.width, ui.canvas.height);
  ui.frame.classList.add("stale");
  ui.frame.dataset.empty = `No picture: the run was ${why}.`;
  ui.timing.textContent = `the run was ${why}`;
  ui.stepLabel.textContent = `no step: the run was ${why}`;
  ui.json.textContent = `No result lines: the run was ${why}.`;
  const row = element("tr", "whole");
  row.append(element("td", "", `No driver state: the run was ${why}.`));
  ui.state.replaceChildren(row);
  ui.messages.replaceChildren(element("div", "failure", `The run was ${why}; what the script would print is not known.`));
  ui.editor.mark([], 0);
  document.body.dataset.status = offerMore ? "budget" : "stopped";
  document.body.dataset.rendered = String(Number(document.body.dataset.rendered || 0) + 1);
}

// Whether the picture, the result lines and the state on view are the script's as it stands;
// their downloads are offered only then.
function setFresh(fresh) {
  page.fresh = fresh;
  for (const link of [ui.downloadPng, ui.downloadLines, ui.downloadState]) {
    link.setAttribute("aria-disabled", String(!fresh));
    link.title = fresh ? link.dataset.title : "There is no run of this script to download";
  }
}

function show(result, ms) {
  const report = result.report;
  const ran = report.outcome === "ran" || report.outcome === "driver";
  ui.notice.replaceChildren();
  delete ui.frame.dataset.empty;
  setFresh(ran);
  if (ran) {
    page.calls = report.calls;
    ui.step.max = String(page.calls.length);
    if (page.following) ui.step.value = String(page.calls.length);
    page.shown = result;
    draw(result.pixels);
    showResultLines(report.json);
    showState(report.state);
  }
  ui.frame.classList.toggle("stale", !ran);
  if (!ran && !page.shown) ui.frame.dataset.empty = "No picture: the script has not run.";
  ui.timing.textContent = ran
    ? `${report.made} of ${page.calls.length} calls in ${ms.toFixed(1)} ms`
    : report.outcome === "script"
      ? page.shown ? "the script has errors: the last picture that ran is shown" : "the script has errors"
      : "the script could not run";
  showMessages(report);
  showStep();
  ui.editor.mark(report.errors, stepLine());
  document.body.dataset.status = String(report.status);
  document.body.dataset.rendered = String(Number(document.body.dataset.rendered || 0) + 1);
}

function draw(pixels) {
  const { width, height, palette } = page.facts;
  const context = ui.canvas.getContext("2d");
  const image = context.createImageData(width, height);
  const rgba = new Uint32Array(image.data.buffer);
  const colours = new Uint32Array(16);
  new Uint8Array(colours.buffer).set(palette);
  for (let i = 0; i < pixels.length; i++) rgba[i] = colours[pixels[i]];
  context.putImageData(image, 0, 0);
  // The pixel under the mouse has changed with the picture.
  if (page.pointer) inspectAt(page.pointer.x, page.pointer.y);
}

// The result lines, as `sigma400 run` prints them; a long list is cut after its first lines.
function showResultLines(json) {
  let end = 0;
  for (let n = 0; n < RESULT_LINES_SHOWN && end < json.length; n++) {
    const at = json.indexOf("\n", end);
    end = at === -1 ? json.length : at + 1;
  }
  if (end >= json.length) {
    ui.json.textContent = json;
    return;
  }
  let more = 0;
  for (let at = json.indexOf("\n", end); at !== -1; at = json.indexOf("\n", at + 1)) more++;
  ui.json.textContent = json.slice(0, end) + `... and ${more} more lines (sigma400 run prints them all)\n`;
}

// The driver state as a table of fields and values; the fields of savedSettings as
// "savedSettings.colour", a list as its values in a row.
function showState(state) {
  const rows = [];
  const add = (name, value) => {
    if (value !== null && typeof value === "object" && !Array.isArray(value)) {
      for (const [k, v] of Object.entries(value)) add(`${name}.${k}`, v);
      return;
    }
    const row = element("tr", Array.isArray(value) ? "list" : "");
    row.append(element("th", "", name), element("td", "", Array.isArray(value) ? value.join(" ") : String(value)));
    rows.push(row);
  };
  for (const [k, v] of Object.entries(state)) add(k, v);
  ui.state.replaceChildren(...rows);
}

// The run's messages as `sigma400 run` writes them on standard error; an error's line takes
// the caret to its place.
function showMessages(report) {
  ui.messages.replaceChildren();
  let next = 0; // the errors come in the messages in their order
  for (const text of report.messages.split("\n").filter((t) => t !== "")) {
    const error = report.errors[next];
    if (!error || text !== `${page.name}:${error.line}:${error.column}: error: ${error.message}`) {
      ui.messages.append(element("div", "console", text));
      continue;
    }
    next++;
    const line = element("a", "error", text);
    line.href = "#";
    line.addEventListener("click", (event) => {
      event.preventDefault();
      ui.editor.reveal(error.line, Math.max(1, error.column));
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
  if (!page.shown) return;
  const k = Number(ui.step.value);
  const n = page.calls.length;
  if (k === 0) {
    ui.stepLabel.textContent = `before the first call (LoadEntry only)`;
  } else {
    const [line, slot] = page.calls[Math.min(k, n) - 1];
    ui.stepLabel.textContent = `call ${k} of ${n}: line ${line}, ${slot}`;
  }
}

// Play moves the slider from the first call to the last, by the chosen number of calls a
// frame; Stop, a move of the slider or an edit ends it, and "To the end" jumps there.
function play() {
  if (page.playing) {
    stopPlaying();
    return;
  }
  if (Number(ui.step.value) >= page.calls.length) ui.step.value = "0";
  page.playing = true;
  ui.play.textContent = "Stop";
  page.following = false;
  requestRun();
}

function playNext() {
  if (!page.playing) return;
  const k = Math.min(Number(ui.step.value) + Number(ui.speed.value), page.calls.length);
  ui.step.value = String(k);
  page.following = k >= page.calls.length;
  if (page.following) stopPlaying();
  requestRun();
}

function stopPlaying() {
  page.playing = false;
  ui.play.textContent = "Play";
}

function toEnd() {
  stopPlaying();
  page.following = true;
  ui.step.value = ui.step.max;
  requestRun();
}

// ---- The pixel inspector -----------------------------------------------------------------

function inspect(event) {
  if (!page.facts) return;
  const { width, height } = page.facts;
  const rect = ui.canvas.getBoundingClientRect();
  const x = Math.floor(((event.clientX - rect.left) * width) / rect.width);
  const y = Math.floor(((event.clientY - rect.top) * height) / rect.height);
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  page.pointer = { x, y };
  inspectAt(x, y);
}

const range = (r) => (r[0] === r[1] ? String(r[0]) : `${r[0]}..${r[1]}`);

function inspectAt(x, y) {
  const run = page.shown;
  if (!run) return;
  const value = run.pixels[y * page.facts.width + x];
  const wx = run.view.columns[x];
  const wy = run.view.rows[y];
  const world = wx && wy ? `world x ${range(wx)}, y ${range(wy)}` : "outside the window of the view";
  const bits = [3, 2, 1, 0].map((p) => (value >> p) & 1).join("");
  const p = page.facts.palette;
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

function clearInspector() {
  page.pointer = null;
  ui.inspector.textContent = INSPECTOR_HINT;
  delete ui.inspector.dataset.x;
  delete ui.inspector.dataset.y;
  delete ui.inspector.dataset.value;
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

// The menu names the example the editor holds, or says that the script is the user's own:
// an edited example, or a script of the user's (from a link, or typed over the whole text).
function showSource() {
  const text = ui.editor.text;
  const match = globalThis.sigma400Examples.find((e) => e.text === text);
  const own = ui.examples.querySelector('option[value=""]');
  own.textContent = page.name === LINK_NAME ? "(your script)" : page.fromFile ? page.name : `${page.name}, edited`;
  ui.examples.value = match ? match.file : "";
}

function exampleNamed(file) {
  return globalThis.sigma400Examples.find((e) => e.file === file);
}

// `fromFile`: the script is a file the user opened, named for it, not an example.
function openScript(name, text, fromFile = false) {
  stopPlaying();
  page.name = name;
  page.fromFile = fromFile;
  page.following = true;
  ui.editor.text = text;
  showSource();
  clearInspector();
  requestRun();
}

async function openFromFragment() {
  let text = null;
  try {
    text = await Codec.scriptFromFragment(location.hash);
  } catch (error) {
    openScript("demo.s4", exampleNamed("demo.s4").text);
    ui.linkNotice.replaceChildren(element("div", "failure", `This link could not be opened: ${error.message}. The demo is shown instead.`));
    document.body.dataset.link = "refused";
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
  page.fragmentTimer = setTimeout(writeFragment, ui.editor.lineCount > PAUSE_LINES ? 1500 : 250);
}

async function writeFragment() {
  clearTimeout(page.fragmentTimer);
  const fragment = await Codec.scriptToFragment(ui.editor.text);
  if (fragment !== location.hash) history.replaceState(null, "", fragment);
}

// A file from the chooser or a drop, through the openers (openers.js). The script being left
// keeps its history entry, as for an example; a file that cannot be opened leaves the editor
// as it is and says why.
async function openFile(file) {
  let opened;
  try {
    opened = await Openers.open(file);
  } catch (error) {
    ui.linkNotice.replaceChildren(element("div", "failure", error.message));
    document.body.dataset.opened = "refused";
    return;
  }
  ui.linkNotice.replaceChildren();
  page.switching = page.switching.then(async () => {
    await writeFragment();
    openScript(opened.name, opened.text, true);
    history.pushState(null, "", await Codec.scriptToFragment(opened.text));
    document.body.dataset.opened = opened.name;
  });
}

// ---- Downloads ------------------------------------------------------------------------------

function baseName() {
  return page.name.replace(/\.(s4|txt)$/, "");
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
  for (const slot of page.facts.slots) {
    const row = element("tr");
    const guide = globalThis.sigma400SlotGuide[slot.name];
    const name = element("td");
    const link = element("a", "", slot.name);
    link.href = `docs/slots.md#${guide ? guide.anchor : ""}`;
    name.append(link);
    row.append(element("td", "", String(slot.number)), name);
    const args = element("td");
    slot.args.forEach((a, i) => {
      if (i) args.append(", ");
      args.append(element("span", a.out ? "arg out" : "arg", `${a.kind} ${a.name}`));
    });
    if (!slot.args.length) args.append("none");
    row.append(args, element("td", "", String(slot.bytes)), element("td", "", slot.result),
      element("td", "what", guide ? guide.line : ""));
    ui.slots.append(row);
  }
}

// ---- Wiring ---------------------------------------------------------------------------------

// Each screen pixel becomes a whole number of device pixels: the scale times the display's
// pixel ratio rounded, so that no pixel is drawn wider than its neighbours.
function setScale() {
  const ratio = window.devicePixelRatio || 1;
  const device = Number(ui.scale.value) * Math.max(1, Math.round(ratio));
  ui.canvas.style.width = `${(ui.canvas.width * device) / ratio}px`;
  ui.canvas.style.height = `${(ui.canvas.height * device) / ratio}px`;
}

// An edit runs the script again: at once for a short script, after a pause in typing for a
// long one.
function edited() {
  stopPlaying();
  showSource();
  ui.linkNotice.replaceChildren();
  clearTimeout(page.pauseTimer);
  page.pauseTimer = 0;
  if (ui.editor.lineCount > PAUSE_LINES) {
    document.body.dataset.run = "running";
    page.pauseTimer = setTimeout(() => {
      page.pauseTimer = 0;
      requestRun();
    }, PAUSE_MS);
  } else {
    requestRun();
  }
  scheduleFragment();
}

async function main() {
  fillExamples();
  try {
    page.runner = new Runner(await compileModule());
    page.facts = await page.runner.start();
    Openers.useWorkers(() => page.runner.spare());
  } catch (error) {
    ui.messages.replaceChildren(element("div", "failure", `The driver's WebAssembly module could not be loaded: ${error.message || error}`));
    return;
  }
  ui.canvas.width = page.facts.width;
  ui.canvas.height = page.facts.height;
  fillSlots();
  setScale();

  // Typing over the whole text makes the script the user's own, not an edited example.
  ui.editor.textarea.addEventListener("beforeinput", () => {
    const t = ui.editor.textarea;
    const length = ui.editor.text.length;
    if (length && t.selectionStart === 0 && t.selectionEnd === length) {
      page.name = LINK_NAME;
      page.fromFile = false;
    }
  });
  ui.editor.textarea.addEventListener("input", edited);
  ui.play.addEventListener("click", play);
  ui.toEnd.addEventListener("click", toEnd);
  ui.step.addEventListener("input", () => {
    stopPlaying();
    page.following = Number(ui.step.value) === page.calls.length;
    requestRun();
  });
  // A new budget holds for the run under way too; after a stopped run it runs it again.
  ui.budget.addEventListener("change", () => {
    if (page.runner.busy) page.runner.setBudget(budgetMs());
    else if (document.body.dataset.status === "budget") requestRun();
  });
  ui.scale.addEventListener("change", setScale);
  window.addEventListener("resize", setScale); // also when the page moves to another display
  ui.canvas.addEventListener("mousemove", inspect);
  ui.canvas.addEventListener("mouseleave", clearInspector);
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
  for (const link of [ui.downloadPng, ui.downloadLines, ui.downloadState]) link.dataset.title = link.title;
  setFresh(false);
  ui.downloadPng.addEventListener("click", async (event) => {
    event.preventDefault();
    if (!page.fresh) return;
    const { width, height, palette } = page.facts;
    save(await Codec.encodePng(page.shown.pixels, width, height, palette), `${baseName()}.png`);
  });
  // The result lines whole, as `sigma400 run` prints them (the panel may show only the first).
  ui.downloadLines.addEventListener("click", (event) => {
    event.preventDefault();
    if (!page.fresh) return;
    save(new Blob([page.shown.report.json], { type: "application/jsonl" }), `${baseName()}.jsonl`);
  });
  // The state as `sigma400 run --state` writes it: one JSON object and a line end.
  ui.downloadState.addEventListener("click", (event) => {
    event.preventDefault();
    if (!page.fresh) return;
    save(new Blob([JSON.stringify(page.shown.report.state) + "\n"], { type: "application/json" }),
      `${baseName()}.state.json`);
  });
  ui.openFile.accept = Openers.accept();
  ui.openFile.addEventListener("change", () => {
    const [file] = ui.openFile.files;
    ui.openFile.value = "";
    if (file) openFile(file);
  });
  // A file dropped anywhere on the page opens as the chooser's would; text dragged within
  // the editor stays the browser's.
  const carriesFiles = (event) => event.dataTransfer && [...event.dataTransfer.types].includes("Files");
  document.addEventListener("dragover", (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
    document.body.classList.add("dropping");
  });
  document.addEventListener("dragleave", (event) => {
    if (!event.relatedTarget) document.body.classList.remove("dropping");
  });
  document.addEventListener("drop", (event) => {
    document.body.classList.remove("dropping");
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const [file] = event.dataTransfer.files;
    if (file) openFile(file);
  });

  await openFromFragment();
  document.body.dataset.ready = "true";
}

main();
