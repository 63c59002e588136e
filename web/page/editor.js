// The script editor: a plain textarea with line numbers beside it and, behind its text, a
// layer that marks the lines with errors, the error's column and the line of the current step.
// Only the lines in view are painted, once a frame at most, so that a script of any length
// types as fast as a short one. The text is read out of the textarea once an edit (reading
// it copies the whole text), and a long paste goes in through setRangeText: the browser's
// own paste into a selection lays the textarea out over and over, for seconds at 10,000
// lines and minutes at 100,000.
"use strict";

// A paste of more lines than this goes in through setRangeText. Such a paste is not part of
// the textarea's undo history, so a short one is left to the browser, which keeps it there.
const EDITOR_PASTE_LINES = 1000;

class Editor {
  constructor(textarea, gutter, backdrop) {
    this.textarea = textarea;
    this.gutter = gutter;
    this.backdrop = backdrop;
    this.errors = new Map(); // line -> its first error
    this.stepLine = 0;
    this.starts = [0]; // where each line starts in the text
    this.indexed = false;
    this.value = textarea.value; // the text as the last edit left it
    this.frame = 0;
    textarea.addEventListener("scroll", () => this.schedule());
    // Registered before any other input listener, so that the text is fresh for them all.
    textarea.addEventListener("input", () => {
      this.value = textarea.value;
      this.indexed = false;
      this.schedule();
    });
    textarea.addEventListener("paste", (e) => this.paste(e));
    new ResizeObserver(() => this.schedule()).observe(textarea);
    textarea.addEventListener("keydown", (e) => {
      // Tab indents instead of leaving the editor; Shift+Tab still moves the focus on.
      if (e.key === "Tab" && !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey) {
        e.preventDefault();
        document.execCommand("insertText", false, "    ");
      }
    });
  }

  get text() {
    return this.value;
  }

  set text(value) {
    this.textarea.value = value;
    this.value = value;
    this.textarea.scrollTop = 0;
    this.textarea.scrollLeft = 0;
    this.indexed = false;
    this.schedule();
  }

  // Puts `text` in place of the selection, the caret after it, as a paste or a drop of text
  // does, and tells the page as an edit.
  insert(text, inputType = "insertFromPaste") {
    const t = this.textarea;
    // The page hears of the edit before it is made, as of the browser's own paste.
    if (!t.dispatchEvent(new InputEvent("beforeinput", { inputType, data: null, bubbles: true, cancelable: true }))) return;
    t.setRangeText(text, t.selectionStart, t.selectionEnd, "end");
    t.dispatchEvent(new InputEvent("input", { inputType, data: null, bubbles: true }));
    this.show(this.lineOf(t.selectionEnd));
  }

  paste(event) {
    const text = event.clipboardData?.getData("text/plain");
    if (!text) return;
    let lines = 1;
    for (let at = text.indexOf("\n"); at !== -1 && lines <= EDITOR_PASTE_LINES; at = text.indexOf("\n", at + 1)) lines++;
    if (lines <= EDITOR_PASTE_LINES) return;
    event.preventDefault();
    this.insert(text);
  }

  // The line (1-based) that holds character `at` of the text.
  lineOf(at) {
    this.index();
    let lo = 0;
    let hi = this.starts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.starts[mid] <= at) lo = mid;
      else hi = mid - 1;
    }
    return lo + 1;
  }

  get lineCount() {
    this.index();
    return this.starts.length;
  }

  // `errors`: {line, column, message} with 1-based lines; `stepLine`: the line of the call
  // the step slider shows, or 0.
  mark(errors, stepLine) {
    const moved = stepLine !== this.stepLine;
    this.errors = new Map();
    for (const e of errors) if (!this.errors.has(e.line)) this.errors.set(e.line, e);
    this.stepLine = stepLine;
    if (moved && stepLine) this.show(stepLine);
    this.schedule();
  }

  // Puts the caret at a line and a column (1-based, in bytes of the line's UTF-8 text, as
  // the script reader counts them).
  reveal(line, column) {
    this.index();
    const n = Math.min(Math.max(1, line), this.starts.length);
    const at = this.starts[n - 1] + Editor.charIndex(this.lineText(n), column);
    this.textarea.focus();
    this.textarea.setSelectionRange(at, at);
    this.show(n);
  }

  // Scrolls line `line` into view, if it is out of it, leaving the caret where it is.
  show(line) {
    const { height, padding } = this.metrics();
    const top = padding + (line - 1) * height;
    const view = this.textarea;
    if (top < view.scrollTop || top > view.scrollTop + view.clientHeight - 2 * height) {
      view.scrollTop = Math.max(0, top - view.clientHeight / 3);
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

  index() {
    if (this.indexed) return;
    const text = this.text;
    const starts = [0];
    for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) starts.push(at + 1);
    this.starts = starts;
    this.indexed = true;
  }

  // Line `n` (1-based) without its line end.
  lineText(n) {
    const text = this.text;
    const start = this.starts[n - 1];
    const end = n < this.starts.length ? this.starts[n] - 1 : text.length;
    return text.slice(start, end);
  }

  metrics() {
    if (!this.measured) {
      const style = getComputedStyle(this.textarea);
      this.measured = { height: parseFloat(style.lineHeight), padding: parseFloat(style.paddingTop) };
    }
    return this.measured;
  }

  schedule() {
    if (this.frame) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      this.paint();
    });
  }

  // Paints the line numbers and the marks of the lines in view, and a line either side.
  paint() {
    this.index();
    const { height, padding } = this.metrics();
    const view = this.textarea;
    const count = this.starts.length;
    const first = Math.min(count - 1, Math.max(0, Math.floor((view.scrollTop - padding) / height) - 1));
    const last = Math.min(count, Math.ceil((view.scrollTop + view.clientHeight) / height) + 1);
    const numbers = [];
    const lines = [];
    for (let n = first + 1; n <= last; n++) {
      const error = this.errors.get(n);
      numbers.push(error ? `<span class="error-line">${n}</span>` : String(n));
      const text = this.lineText(n);
      let body = Editor.escape(text);
      if (error && error.column > 0) {
        const at = Editor.charIndex(text, error.column);
        const ch = text.slice(at, at + 1) || " ";
        body = Editor.escape(text.slice(0, at)) +
          `<mark class="error-column" title="${Editor.escape(error.message)}">${Editor.escape(ch)}</mark>` +
          Editor.escape(text.slice(at + 1));
      }
      const cls = error ? " error-line" : n === this.stepLine ? " step-line" : "";
      lines.push(`<div class="line${cls}" data-line="${n}">${body || "\u200b"}</div>`);
    }
    // The gutter is as wide as the largest line number, so that it keeps its width as the
    // view scrolls.
    this.gutter.style.minWidth = `calc(${String(count).length + 1}ch + 16px)`;
    this.gutter.innerHTML = numbers.join("\n");
    this.backdrop.innerHTML = lines.join("");
    const y = first * height - view.scrollTop;
    const x = view.scrollLeft;
    this.backdrop.style.minWidth = `calc(100% + ${x}px)`;
    this.backdrop.style.transform = `translate(${-x}px, ${y}px)`;
    this.gutter.style.transform = `translateY(${y}px)`;
  }

  static escape(text) {
    return text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
  }
}
