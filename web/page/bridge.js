// The page's bridge to the driver's WebAssembly module (playground.cpp): a script goes in as
// UTF-8, the module's report, screen and view come out. It runs in the page's worker
// (worker.js) and, for the tests, under node.
"use strict";

class Sigma400Machine {
  constructor(module) {
    this.m = module;
    // The screen's size, the palette and the slot table, as the library states them.
    this.facts = JSON.parse(module.UTF8ToString(module._s4p_facts()));
  }

  // Reads `text` and runs its first `steps` calls (every call for -1, none for 0). Returns
  // the module's report, and for a run that took place the screen's pixel values (one byte
  // a pixel) and the view (the world range of each screen column and row).
  run(name, text, steps) {
    const m = this.m;
    const encoder = new TextEncoder();
    const bytes = encoder.encode(text);
    const nameBytes = encoder.encode(name + "\0");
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
    if (report.outcome !== "ran" && report.outcome !== "driver") return { report };
    const size = this.facts.width * this.facts.height;
    const at = m._s4p_pixels();
    const pixels = m.HEAPU8.slice(at, at + size);
    const view = JSON.parse(m.UTF8ToString(m._s4p_view()));
    return { report, pixels, view };
  }

  // Turns a DXF drawing's bytes (a Uint8Array) into its call script, as `sigma400 dxf` does
  // (dxf_open.cpp): {ok, script, warnings, entities, calls}, or {ok: false, error} naming the
  // line and group code where reading failed.
  dxf(name, bytes) {
    const m = this.m;
    const nameBytes = new TextEncoder().encode(name + "\0");
    const bytesAt = m._malloc(bytes.length + 1);
    const nameAt = m._malloc(nameBytes.length);
    m.HEAPU8.set(bytes, bytesAt);
    m.HEAPU8.set(nameBytes, nameAt);
    try {
      return JSON.parse(m.UTF8ToString(m._s4p_dxf(nameAt, bytesAt, bytes.length)));
    } finally {
      m._free(bytesAt);
      m._free(nameAt);
    }
  }

  // Turns a recording of the recording driver (a Uint8Array) into its call script through the
  // library's sigma400_recording_script, as `sigma400 script` does (docs/recording.md):
  // {ok, script, warnings} (the warnings as "[recording] ..." lines), or {ok: false, error}
  // naming the record and the byte where it goes wrong.
  recording(bytes) {
    const m = this.m;
    const bytesAt = m._malloc(bytes.length + 1);
    const answerAt = m._malloc(8);
    m.HEAPU8.set(bytes, bytesAt);
    try {
      const status = m._sigma400_recording_script(bytesAt, bytes.length, answerAt, answerAt + 4);
      if (status !== 0) return { ok: false, error: m.UTF8ToString(m._sigma400_last_error()) };
      const words = new Uint32Array(m.HEAPU8.buffer, answerAt, 2);
      return { ok: true, script: m.UTF8ToString(words[0]), warnings: m.UTF8ToString(words[1]) };
    } finally {
      m._free(bytesAt);
      m._free(answerAt);
    }
  }
}

globalThis.Sigma400Machine = Sigma400Machine;
