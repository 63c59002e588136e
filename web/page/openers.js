// The kinds of file the page opens, through the "Open file" chooser or by a drop on the page,
// and how each becomes a script for the editor. This list is the one place to add a kind:
// an opener says which files it takes, from their name and their first bytes, and turns one
// into a script. The openers are asked in order and the first that takes the file opens it,
// so an opener for a kind that is known by its bytes (a binary recording with its own
// signature, say) goes before the plain-text one, which takes any text. The chooser offers
// the extensions of every opener; a file of another name is still offered to each of them.
//
// An opener:
//   what        the kind in words, for messages ("call script")
//   extensions  the names it is meant for, such as [".s4"], for the chooser's list
//   takes(name, head)  true when it opens the file named `name` whose first bytes are
//               `head` (a Uint8Array of at most Openers.HEAD_BYTES)
//   open(file)  a promise of {name, text}: the script's name in messages and downloads, and
//               its text; it rejects with an Error whose message says why the file cannot be
//               opened
// An opener that needs the library to turn its file into a script (a recording, a drawing)
// asks the page's worker for it, with a message of its own beside "run" in worker.js.
"use strict";

const Openers = (() => {
  const HEAD_BYTES = 4096;
  // The largest file the page takes, as for a link: a larger script is for sigma400 run.
  const MAX_FILE_BYTES = Codec.MAX_SCRIPT_BYTES;

  // Text: no zero byte, and the bytes are UTF-8 (a head cut inside a character is allowed).
  function isText(head) {
    if (head.includes(0)) return false;
    try {
      new TextDecoder("utf-8", { fatal: true }).decode(head, { stream: true });
      return true;
    } catch {
      return false;
    }
  }

  // The worker that turns a file into a script for an opener: the page hands over, once its
  // module is compiled, a function that starts a worker of its own beside the runs (app.js).
  let startWorker = null;
  function useWorkers(start) {
    startWorker = start;
  }
  // Sends `message` to a fresh worker and resolves to the answer it converts it into.
  async function convert(message, transfer) {
    if (!startWorker) throw new Error("the page's module is not ready");
    const worker = await startWorker();
    try {
      return await new Promise((resolve, reject) => {
        worker.onmessage = (event) => {
          if (event.data.type === "converted") resolve(event.data.answer);
          else reject(new Error(event.data.message || "the worker stopped"));
        };
        worker.onerror = (event) => reject(new Error(event.message || "the worker stopped"));
        worker.postMessage(message, transfer);
      });
    } finally {
      worker.terminate();
    }
  }

  // A DXF drawing: by its name, or by the pairs every DXF starts with (a comment or a section).
  function isDxf(name, head) {
    if (/\.dxf$/i.test(name)) return true;
    const start = new TextDecoder("latin1").decode(head.slice(0, 64));
    return /^\uFEFF?\s*(0\s*\r?\n\s*SECTION|999\s*\r?\n)/.test(start);
  }

  // A recording of the recording driver S4REC.DRV: its first four bytes (docs/recording.md).
  function isRecording(head) {
    return head.length >= 4 && head[0] === 0x53 && head[1] === 0x34 && head[2] === 0x52 &&
      head[3] === 0x43;
  }

  const list = [
    {
      // Turned into its call script by the library (sigma400_recording_script), one line a
      // record so that line N is record N; the warnings of a cut recording follow the calls
      // as comment lines.
      what: "recording",
      extensions: [".rec"],
      takes: (name, head) => isRecording(head),
      async open(file) {
        const bytes = new Uint8Array(await file.arrayBuffer());
        const answer = await convert({ type: "recording", id: 0, bytes }, [bytes.buffer]);
        if (!answer.ok) throw new Error(answer.error);
        const notes = answer.warnings.split("\n").filter((w) => w).map((w) => `# ${w}\n`);
        return { name: file.name.replace(/\.rec$/i, "") + ".s4", text: answer.script + notes.join("") };
      },
    },
    {
      // Converted in the module by the converter of `sigma400 dxf` (docs/dxf.md); its
      // warnings come first in the script, as comment lines.
      what: "DXF drawing",
      extensions: [".dxf"],
      takes: (name, head) => isDxf(name, head),
      async open(file) {
        const bytes = new Uint8Array(await file.arrayBuffer());
        const answer = await convert({ type: "dxf", id: 0, name: file.name, bytes }, [bytes.buffer]);
        if (!answer.ok) throw new Error(answer.error);
        return { name: file.name.replace(/\.dxf$/i, "") + ".s4", text: answer.script };
      },
    },
    {
      what: "call script",
      extensions: [".s4", ".txt"],
      takes: (name, head) => isText(head),
      async open(file) {
        const bytes = new Uint8Array(await file.arrayBuffer());
        let text;
        try {
          text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
        } catch {
          throw new Error("it is not UTF-8 text");
        }
        return { name: file.name, text };
      },
    },
  ];

  // The chooser's accept list: every opener's extensions.
  function accept() {
    return [...new Set(list.flatMap((o) => o.extensions))].join(",");
  }

  // Opens `file` with the first opener that takes it: {name, text}, or a rejection whose
  // message names the file and the reason.
  async function open(file) {
    const refuse = (why) => new Error(`'${file.name}' was not opened: ${why}`);
    if (file.size > MAX_FILE_BYTES) {
      throw refuse(`it holds ${file.size} bytes, more than the ${MAX_FILE_BYTES >> 20} MiB the page ` +
        "takes; run it with sigma400 run");
    }
    const head = new Uint8Array(await file.slice(0, HEAD_BYTES).arrayBuffer());
    const opener = list.find((o) => o.takes(file.name, head));
    if (!opener) {
      throw refuse(`the page opens ${list.map((o) => `a ${o.what}`).join(" or ")}, and this is none`);
    }
    try {
      return await opener.open(file);
    } catch (error) {
      throw refuse(`as a ${opener.what}, ${error.message}`);
    }
  }

  return { list, accept, open, useWorkers, HEAD_BYTES };
})();
