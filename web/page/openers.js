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

  const list = [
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

  return { list, accept, open, HEAD_BYTES };
})();
