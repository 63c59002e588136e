// The page's worker: it holds the driver's module and runs the scripts, so that a long run
// never holds up the page. The page starts it with the compiled module and sends it one run
// at a time; a run that outlasts the page's time budget ends with the worker.
//   in:  {type: "start", module}  then  {type: "run", id, name, text, steps}
//        or {type: "dxf", id, name, bytes} (a DXF drawing to turn into its script)
//        or {type: "recording", id, bytes} (a recording of S4REC.DRV, likewise)
//   out: {type: "ready", facts}, {type: "done", id, result, ms}, {type: "stopped", message},
//        {type: "converted", id, answer}
"use strict";

let machine = null;

onmessage = async (event) => {
  const message = event.data;
  if (message.type === "start") {
    try {
      const module = await createSigma400({
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(message.module, imports).then((instance) => done(instance));
          return {};
        },
      });
      machine = new Sigma400Machine(module);
      postMessage({ type: "ready", facts: machine.facts });
    } catch (error) {
      postMessage({ type: "stopped", message: String(error.message || error) });
    }
    return;
  }
  if (message.type === "dxf" || message.type === "recording") {
    let answer;
    try {
      answer = message.type === "dxf" ? machine.dxf(message.name, message.bytes)
        : machine.recording(message.bytes);
    } catch (error) {
      postMessage({ type: "stopped", message: String(error.message || error) });
      machine = null;
      return;
    }
    postMessage({ type: "converted", id: message.id, answer });
    return;
  }
  if (message.type === "run") {
    const started = performance.now();
    let result;
    try {
      result = machine.run(message.name, message.text, message.steps);
    } catch (error) {
      // A trap inside the module: this worker can run nothing more.
      postMessage({ type: "stopped", message: String(error.message || error) });
      machine = null;
      return;
    }
    const ms = performance.now() - started;
    const transfer = result.pixels ? [result.pixels.buffer] : [];
    postMessage({ type: "done", id: message.id, result, ms }, transfer);
  }
};
