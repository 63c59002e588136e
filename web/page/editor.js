// The script editor: a plain textarea with line numbers beside it and, behind its text, a
// layer that marks the lines with errors, the error's column and the line of the current step.
"use strict";

class Editor {
  constructor(textarea, gutter, backdrop) {
    this.textarea = textarea;
    this.gutter = gutter;
    this.backdrop = backdrop;
    this.errors = [];
    this.stepLine = 0;
    this.lineCount = 0;
    textarea.addEventListener("scroll", () => this.follow());
    textarea.addEventListener("input", () => this.paint());
    textarea.addEventListener("keydown", (e) => {
      // Tab indents instead of leaving the editor; Shift+Tab still moves the focus on.
      if (e.key === "Tab" && !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey) {
        e.preventDefault();
        document.execCommand("insertText", false, "    ");
      }
    });
  }

  get text() {
    return this.textarea.value;
  }

  set text(value) {
    this.textarea.value = value;
    this.textarea.scrollTop = 0;
    this.textarea.scrollLeft = 0;
    this.paint();
  }

  // `errors`: {line, column, message} with 1-based lines; `stepLine`: the line of the call
  // the step slider shows, or 0.
  mark(errors, stepLine) {
    const moved = stepLine !== this.stepLine;
    this.errors = errors;
    this.stepLine = stepLine;
    this.paint();
    if (moved && stepLine) this.show(stepLine);
  }

  // Puts the caret at a line and a column (1-based, in bytes of the line's UTF-8 text, as
  // the script reader counts them).
  reveal(line, column) {
    const lines = this.text.split("\n");
    let at = 0;
    for (let i = 0; i < line - 1 && i < lines.length; i++) at += lines[i].length + 1;
    at += Editor.charIndex(lines[line - 1] || "", column);
    this.textarea.focus();
    this.textarea.setSelectionRange(at, at);
    this.show(line);
  }

  // Scrolls line `line` into view, if it is out of it, leaving the caret where it is.
  show(line) {
    const lineHeight = this.textarea.scrollHeight / Math.max(1, this.lineCount);
    const top = (line - 1) * lineHeight;
    if (top < this.textarea.scrollTop || top > this.textarea.scrollTop + this.textarea.clientHeight - lineHeight) {
      this.textarea.scrollTop = Math.max(0, top - this.textarea.clientHeight / 3);
    }
  }

  // The index in `line` of the character at byte column `column` (1-based).
  static charIndex(line, column) {
    const encoder = new TextEncoder();
    let bytes = 0;
    let i = 0;
    for (const ch of line) {
      if (bytes >= column - 1) break;
      bytes += encoder.encode(ch).length;
      i += ch.length;
    }
    return i;
  }

  paint() {
    const lines = this.text.split("\n");
    const errorLines = new Map();
    for (const e of this.errors) if (!errorLines.has(e.line)) errorLines.set(e.line, e);

    if (lines.length !== this.lineCount || this.errors.length || this.gutterMarked) {
      this.lineCount = lines.length;
      this.gutterMarked = this.errors.length > 0;
      const numbers = [];
      for (let n = 1; n <= lines.length; n++) {
        numbers.push(errorLines.has(n) ? `<span class="error-line">${n}</span>` : String(n));
      }
      this.gutter.innerHTML = numbers.join("\n");
    }

    const html = lines.map((text, i) => {
      const n = i + 1;
      const error = errorLines.get(n);
      let body = Editor.escape(text);
      if (error && error.column > 0) {
        const at = Editor.charIndex(text, error.column);
        const ch = text.slice(at, at + 1) || " ";
        body = Editor.escape(text.slice(0, at)) +
          `<mark class="error-column" title="${Editor.escape(error.message)}">${Editor.escape(ch)}</mark>` +
          Editor.escape(text.slice(at + 1));
      }
      const cls = error ? " error-line" : n === this.stepLine ? " step-line" : "";
      return `<div class="line${cls}">${body || "\u200b"}</div>`;
    });
    this.backdrop.innerHTML = html.join("");
    this.follow();
  }

  follow() {
    const x = this.textarea.scrollLeft;
    const y = this.textarea.scrollTop;
    this.backdrop.style.transform = `translate(${-x}px, ${-y}px)`;
    this.gutter.style.transform = `translateY(${-y}px)`;
  }

  static escape(text) {
    return text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
  }
}
