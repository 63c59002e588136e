// The playground in headless Chromium, against the `sigma400` command: the same script gives
// the same pixels, the same result lines, the same state and the same messages.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import {
  canvasDigest, compareCanvas, convertDxf, demoPng, fileUrl, launch, openPage, root, runCommand,
  scriptOfRecording, serve, settled, site, typeScript,
} from "./support.mjs";

// A script with a zoomed view, XOR drawing and a call that reports through out pointers,
// with comment and blank lines among its calls (lines 2, 4 and 7 are no calls).
const SCRIPT = `OpenDisplay 4
# the whole screen first
SetWindow 0 0 639 399
   # an indented comment
SetColour 2
FillRect 20 20 300 200

SetWindow 100 50 500 300
SetOrigin 320 200
SetZoom 2
SetColour 14
Line 100 50 500 300
SetXorMode
FillRect 150 60 400 200
GetScreenLimits
BitmapText "zoom 2" 120 280
`;

const SCRIPT_CALLS = [1, 3, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16]; // its call lines
const SCRIPT_ERROR = "13"; // SIGMA400_ERROR_SCRIPT

// The driver state as the page's table shows it, and a --state object in the same form:
// savedSettings' fields as "savedSettings.NAME", a list as its values.
async function stateTable(page) {
  return page.locator("#state tr").evaluateAll((rows) =>
    Object.fromEntries(rows.map((r) => [r.cells[0].textContent, r.cells[1].textContent])));
}

function flatState(text) {
  const out = {};
  const add = (name, value) => {
    if (value !== null && typeof value === "object" && !Array.isArray(value)) {
      for (const [k, v] of Object.entries(value)) add(`${name}.${k}`, v);
    } else {
      out[name] = Array.isArray(value) ? value.join(" ") : String(value);
    }
  };
  for (const [k, v] of Object.entries(JSON.parse(text))) add(k, v);
  return out;
}

let browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, "index.html")), `no site at ${site}: run scripts/build-web`);
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

async function pageAt(url) {
  const page = await openPage(browser, url);
  return page;
}

function assertSame(comparison, what) {
  assert.equal(comparison.size, undefined, `${what}: ${comparison.size}`);
  assert.equal(comparison.differing, 0,
    `${what}: ${comparison.differing} pixels differ, the first at ${JSON.stringify(comparison.first)}`);
}

// Waits until the URL fragment holds the editor's script: it follows the last keystroke.
async function fragmentFollows(page) {
  for (let tries = 0; tries < 100; tries++) {
    const held = await page.evaluate(async () =>
      (await Codec.scriptFromFragment(location.hash).catch(() => null)) === document.getElementById("script").value);
    if (held) return;
    await page.waitForTimeout(50);
  }
  assert.fail("the URL fragment does not follow the script");
}

// Presses Play at `speed` calls a frame and gathers, every millisecond until it ends, what the
// element `id` shows: its value, or the attribute `attribute`.
function playWatching(page, speed, id, attribute = null) {
  return page.evaluate(async ([speed, id, attribute]) => {
    const seen = new Set();
    const element = document.getElementById(id);
    document.getElementById("speed").value = speed;
    const watch = setInterval(() => seen.add(attribute ? element.getAttribute(attribute) : element.value), 1);
    document.getElementById("play").click();
    await new Promise((resolve) => {
      const done = setInterval(() => {
        if (document.getElementById("play").textContent === "Play") {
          clearInterval(done);
          resolve();
        }
      }, 5);
    });
    clearInterval(watch);
    return [...seen];
  }, [String(speed), id, attribute]);
}

async function noProblems(page) {
  assert.deepEqual(page.problems, []);
  await page.close();
}

describe("loading", () => {
  test("from the file system the page opens on the demo, as `sigma400 demo` draws it", async () => {
    const page = await pageAt(fileUrl);
    assert.equal(await page.inputValue("#examples"), "demo.s4");
    assertSame(await compareCanvas(page, demoPng()), "the demo");
    assert.match(await page.textContent("#messages"), /ran without errors/);
    await noProblems(page);
  });

  test("from a static server the page loads the .wasm and draws the same demo", async () => {
    const server = await serve();
    try {
      const page = await browser.newPage();
      const wasm = page.waitForResponse((r) => r.url().endsWith("/sigma400.wasm"));
      await page.goto(server.url);
      assert.equal((await wasm).status(), 200);
      await page.waitForSelector("body[data-ready=true]");
      assertSame(await compareCanvas(page, demoPng()), "the demo over http");
      await page.close();
    } finally {
      server.close();
    }
  });
});

test("each screen pixel takes whole device pixels, at any scale and display pixel ratio", async () => {
  for (const ratio of [1, 1.25, 2]) {
    const page = await browser.newPage({ deviceScaleFactor: ratio });
    await page.goto(fileUrl);
    await page.waitForSelector("body[data-ready=true]");
    for (const scale of [1, 3]) {
      await page.selectOption("#scale", String(scale));
      const width = await page.evaluate(() => document.getElementById("screen").getBoundingClientRect().width);
      assert.equal(width * ratio, 640 * scale * Math.max(1, Math.round(ratio)), `ratio ${ratio}, scale ${scale}`);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("screen")).imageRendering), "pixelated");
    }
    await page.close();
  }
});

describe("a typed script", () => {
  let page;
  let expected;
  before(async () => {
    expected = runCommand(SCRIPT);
    assert.equal(expected.status, 0, expected.stderr);
    page = await pageAt(`${fileUrl}#s=`);
    await typeScript(page, SCRIPT);
  });
  after(async () => noProblems(page));

  test("is drawn with the command's pixels", async () => {
    assert.equal(await page.inputValue("#script"), SCRIPT);
    assertSame(await compareCanvas(page, expected.png), "the typed script");
  });

  test("shows the command's result lines and driver state", async () => {
    assert.equal(await page.textContent("#json"), expected.stdout);
    assert.deepEqual(await stateTable(page), flatState(expected.state));
  });

  test("downloads the command's picture as a PNG", async () => {
    const download = page.waitForEvent("download");
    await page.click("#download-png");
    const file = await download;
    assert.equal(file.suggestedFilename(), "script.png");
    const bytes = fs.readFileSync(await file.path());
    const check = await browser.newPage();
    await check.setContent('<canvas id="screen" width="640" height="400"></canvas>');
    await check.evaluate(async (base64) => {
      const blob = new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], { type: "image/png" });
      const bitmap = await createImageBitmap(blob, { colorSpaceConversion: "none" });
      document.getElementById("screen").getContext("2d").drawImage(bitmap, 0, 0);
    }, bytes.toString("base64"));
    assertSame(await compareCanvas(check, expected.png), "the downloaded PNG");
    await check.close();
    // An indexed PNG, as the command writes: bit depth 4, colour type 3.
    assert.deepEqual([bytes[24], bytes[25]], [4, 3]);
  });

  test("downloads the result lines and the state as the command writes them", async () => {
    for (const [button, name, want] of [["#download-lines", "script.jsonl", expected.stdout],
      ["#download-state", "script.state.json", expected.state]]) {
      const download = page.waitForEvent("download");
      await page.click(button);
      const file = await download;
      assert.equal(file.suggestedFilename(), name);
      assert.equal(fs.readFileSync(await file.path(), "utf8"), want, name);
    }
  });

  test("downloads the script as it stands", async () => {
    const download = page.waitForEvent("download");
    await page.click("#download-script");
    const file = await download;
    assert.equal(file.suggestedFilename(), "script.s4");
    assert.equal(fs.readFileSync(await file.path(), "utf8"), SCRIPT);
  });

  test("the inspector names the screen pixel, its world coordinates and its colour", async () => {
    await page.selectOption("#scale", "2");
    const box = await page.locator("#screen").boundingBox();
    assert.equal(Math.round(box.width), 1280);
    // The view at the end: window from (100, 50), origin (320, 200), zoom 2, so screen
    // (330, 210) shows world x 100 + 2 * 10 = 120..121 and y 50 + 2 * 10 = 70..71.
    await page.locator("#screen").hover({ position: { x: 330 * 2 + 1, y: 210 * 2 + 1 } });
    const text = await page.textContent("#inspector");
    assert.match(text, /screen x 330, y 210/);
    assert.match(text, /world x 120\.\.121, y 70\.\.71/);
    assert.match(text, /colour 0 .*planes 3\.\.0: 0000/);
    // A pixel's plane bits, plane 3 first, as the script leaves them: the green fill (colour
    // 2, plane 1 alone) and the XOR fill of yellow over black (14: planes 3, 2 and 1), both
    // read the other way round if the bits were reversed.
    for (const [x, y, shown] of [[100, 100, "colour 2 .*planes 3\\.\\.0: 0010"],
                                 [400, 260, "colour 14 .*planes 3\\.\\.0: 1110"]]) {
      await page.locator("#screen").hover({ position: { x: x * 2 + 1, y: y * 2 + 1 } });
      assert.match(await page.textContent("#inspector"), new RegExp(shown), `${x}, ${y}`);
    }
    // Left of the view's origin no world point is mapped.
    await page.locator("#screen").hover({ position: { x: 10 * 2 + 1, y: 10 * 2 + 1 } });
    assert.match(await page.textContent("#inspector"), /screen x 10, y 10 · outside the window/);
    await page.selectOption("#scale", "1");
  });
});

describe("errors", () => {
  test("a mistake is marked at its line and column with the command's message", async () => {
    const text = "OpenDisplay 1\nSetColour 4\nLine 10 20 30\nFillRect 0 0 zz 9\n";
    const expected = runCommand(text);
    assert.equal(expected.status, 2);
    const messages = expected.stderr.trim().split("\n");
    assert.equal(messages.length, 2, expected.stderr);

    const page = await pageAt(`${fileUrl}#s=`);
    await typeScript(page, "OpenDisplay 1\nSetColour 4\nFillRect 0 0 100 100\n");
    const drawn = await canvasDigest(page);
    // One stray key makes the script unreadable: the last picture that ran stays, dimmed.
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("End");
    await page.keyboard.type("x");
    await settled(page);
    assert.equal(await page.getAttribute("body", "data-status"), SCRIPT_ERROR);
    assert.equal(await canvasDigest(page), drawn);
    assert.ok(await page.locator("#screen-frame.stale").count());

    await typeScript(page, text);
    const shown = await page.locator("#messages .error").allTextContents();
    assert.deepEqual(shown, messages);
    assert.equal(await page.getAttribute("body", "data-status"), SCRIPT_ERROR);
    // The gutter and the text mark lines 3 and 4; the column mark stands where the message says.
    assert.deepEqual(await page.locator("#gutter .error-line").allTextContents(), ["3", "4"]);
    const column = Number(messages[0].split(":")[2]);
    const marked = await page.evaluate(() => {
      const lines = [...document.querySelectorAll("#backdrop .line")];
      return lines.map((l, i) => (l.classList.contains("error-line") ? i + 1 : 0)).filter(Boolean);
    });
    assert.deepEqual(marked, [3, 4]);
    const mark = await page.evaluate(() => {
      const m = document.querySelector("#backdrop .line:nth-child(3) .error-column");
      const before = m.previousSibling ? m.previousSibling.textContent.length : 0;
      return { before, title: m.title };
    });
    assert.equal(mark.before, column - 1);
    assert.equal(mark.title, messages[0].replace(/^.*?: error: /, ""));
    // Clicking a message puts the caret at its place.
    await page.locator("#messages .error").first().click();
    const caret = await page.evaluate(() => document.getElementById("script").selectionStart);
    assert.equal(caret, "OpenDisplay 1\nSetColour 4\n".length + column - 1);
    await noProblems(page);
  });
});

describe("the step slider", () => {
  test("shows the picture, the lines and the state after each number of calls", async () => {
    const page = await pageAt(`${fileUrl}#s=${encodeURIComponent(SCRIPT)}`);
    const lines = SCRIPT.split("\n");
    const callLines = SCRIPT_CALLS;
    assert.equal(await page.getAttribute("#step", "max"), String(callLines.length));
    for (const k of [0, 4, 9, callLines.length]) {
      await page.locator("#step").fill(String(k));
      await settled(page);
      const prefix = k === 0 ? "" : lines.slice(0, callLines[k - 1]).join("\n") + "\n";
      const expected = runCommand(prefix);
      assert.equal(expected.status, 0, expected.stderr);
      assertSame(await compareCanvas(page, expected.png), `after ${k} calls`);
      assert.equal(await page.textContent("#json"), expected.stdout);
      assert.deepEqual(await stateTable(page), flatState(expected.state));
      const label = await page.textContent("#step-label");
      if (k === 0) assert.match(label, /before the first call/);
      else assert.match(label, new RegExp(`call ${k} of ${callLines.length}: line ${callLines[k - 1]}, `));
    }
    // Back at the end, the slider follows the script as calls are added.
    await page.click("#script");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("FillRect 0 0 9 9\n");
    await settled(page);
    assert.equal(await page.getAttribute("#step", "max"), String(callLines.length + 1));
    assert.equal(await page.inputValue("#step"), String(callLines.length + 1));
    // Play draws call by call from the first to the last, and stops there: at one call a
    // frame it shows every step; at ten a frame it takes a tenth of the frames.
    const end = await canvasDigest(page);
    const n = callLines.length + 1;
    const play = async (speed) => (await playWatching(page, speed, "step")).map(Number);
    const slow = await play(1);
    await settled(page);
    assert.ok(slow.length > 3, `Play showed ${slow.length} steps`);
    assert.equal(await page.inputValue("#step"), String(n));
    assert.equal(await canvasDigest(page), end);
    const fast = await play(10);
    await settled(page);
    assert.ok(fast.every((k) => k % 10 === 0 || k === n), `Play at 10 calls a frame showed ${fast}`);
    assert.equal(await canvasDigest(page), end);
    // "To the end" shows the last call's picture at once.
    await page.locator("#step").fill("2");
    await settled(page);
    assert.notEqual(await canvasDigest(page), end);
    await page.click("#to-end");
    await settled(page);
    assert.equal(await page.inputValue("#step"), String(n));
    assert.equal(await canvasDigest(page), end);
    // Part way, the step line is marked in the editor.
    await page.locator("#step").fill("2");
    await settled(page);
    assert.equal(await page.locator("#backdrop .step-line").count(), 1);
    assert.equal(await page.locator("#backdrop .step-line").textContent(), lines[callLines[1] - 1]);
    await noProblems(page);
  });
});

describe("the URL fragment", () => {
  test("holds the script, so that a link opens the same script and picture", async () => {
    const page = await pageAt(`${fileUrl}#s=`);
    await typeScript(page, SCRIPT);
    await fragmentFollows(page);
    const link = await page.evaluate(() => location.href);
    const digest = await canvasDigest(page);
    const again = await pageAt(link);
    assert.equal(await again.inputValue("#script"), SCRIPT);
    assert.equal(await canvasDigest(again), digest);
    await noProblems(again);
    await noProblems(page);
  });

  test("a plain #s= link is held to its limit in bytes of UTF-8, not in characters", async () => {
    const page = await pageAt(fileUrl);
    // "é" is two bytes: 4 Mi of them are the 8 MiB a link may hold, one more is past it.
    const outcomes = await page.evaluate(async () => {
      const limit = Codec.MAX_SCRIPT_BYTES;
      const tries = { "é at the limit": "é".repeat(limit / 2), "é past it": "é".repeat(limit / 2 + 1),
        "€ past it": "€".repeat(Math.floor(limit / 3) + 1), "a at the limit": "a".repeat(limit) };
      const out = {};
      for (const [what, text] of Object.entries(tries)) {
        out[what] = await Codec.scriptFromFragment("#s=" + encodeURIComponent(text))
          .then((t) => (t === text ? "taken" : "changed"), (e) => e.message);
      }
      return out;
    });
    assert.equal(outcomes["é at the limit"], "taken");
    assert.equal(outcomes["a at the limit"], "taken");
    assert.match(outcomes["é past it"], /larger than the 8 MiB/);
    assert.match(outcomes["€ past it"], /larger than the 8 MiB/);
    await noProblems(page);
  });

  test("a damaged link says so and opens the demo", async () => {
    const page = await pageAt(`${fileUrl}#z=AAAA`);
    assert.match(await page.textContent("#link-notice"), /could not be opened/);
    assert.equal(await page.inputValue("#examples"), "demo.s4");
    await noProblems(page);
  });
});

describe("a file", () => {
  const MINE = "OpenDisplay 1\nSetWindow 0 0 639 399\nSetColour 12\nFillRect 10 10 200 100\n";

  async function opened(page, name) {
    await page.waitForFunction((n) => document.body.dataset.opened === n, name);
    await settled(page);
  }

  test("opens through the chooser, under its own name, as the command runs it", async () => {
    const page = await pageAt(fileUrl);
    await page.setInputFiles("#open-file", { name: "mine.s4", mimeType: "text/plain", buffer: Buffer.from(MINE) });
    await opened(page, "mine.s4");
    assert.equal(await page.inputValue("#script"), MINE);
    assertSame(await compareCanvas(page, runCommand(MINE).png), "the opened file");
    assert.equal(await page.locator("#examples option:checked").textContent(), "mine.s4");
    // Its name is the one messages and downloads give.
    await page.click("#script");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("Bogus 1\n");
    await settled(page);
    assert.match(await page.textContent("#messages"), /^mine\.s4:5:1: error:/);
    // Back returns to the demo it replaced.
    await page.goBack();
    await page.waitForFunction(() => document.getElementById("script").value === globalThis.sigma400Examples[0].text);
    await noProblems(page);
  });

  test("a DXF drawing opens as the script sigma400 dxf makes of it, its warnings on top", async () => {
    const page = await pageAt(fileUrl);
    // A sheet of librecad-data, with rotated and Cyrillic text the converter warns of.
    const bytes = fs.readFileSync("/usr/share/librecad/library/sheets/A4_1_draw.dxf");
    await page.setInputFiles("#open-file", { name: "A4_1_draw.dxf", mimeType: "image/vnd.dxf", buffer: bytes });
    await opened(page, "A4_1_draw.s4");
    const command = convertDxf(bytes, "A4_1_draw.dxf");
    assert.equal(command.status, 0);
    assert.ok(command.warnings.length >= 2, command.warnings.join("\n"));
    const expected = command.warnings.map((w) => `# ${w}\n`).join("") + command.script;
    assert.equal(await page.inputValue("#script"), expected);
    assertSame(await compareCanvas(page, runCommand(command.script).png), "the opened drawing");
    // A file that is no drawing is refused with the line and group code where it fails.
    await page.setInputFiles("#open-file", { name: "bad.dxf", mimeType: "image/vnd.dxf", buffer: Buffer.from("0\nSECTION\nx\n") });
    await page.waitForFunction(() => document.body.dataset.opened === "refused");
    assert.match(await page.textContent("#link-notice"), /'bad\.dxf' was not opened: as a DXF drawing, bad\.dxf:3: 'x' is no group code/);
    assert.equal(await page.inputValue("#script"), expected);
    await noProblems(page);
  });

  test("a recording opens as the script sigma400 script makes of it, through the chooser or a drop", async () => {
    const page = await pageAt(fileUrl);
    // A recording of examples/hello.s4 through the recording driver under DOSBox.
    const bytes = fs.readFileSync(path.join(root, "fuzz/recordings/hello.rec"));
    const command = scriptOfRecording(bytes, "hello.rec");
    assert.equal(command.status, 0);
    assert.deepEqual(command.warnings, []);
    await page.setInputFiles("#open-file", { name: "hello.rec", mimeType: "application/octet-stream", buffer: bytes });
    await opened(page, "hello.s4");
    assert.equal(await page.inputValue("#script"), command.script);
    // The picture the command replays from the recording itself.
    assertSame(await compareCanvas(page, runCommand(bytes, "hello.rec").png), "the opened recording");
    // Cut short, it opens as far as its records are whole, the warning after the calls.
    const cut = bytes.subarray(0, bytes.length - 5);
    const cutCommand = scriptOfRecording(cut, "cut.rec");
    await page.evaluate(([b]) => {
      const data = new DataTransfer();
      data.items.add(new File([Uint8Array.from(b)], "cut.rec"));
      const target = document.querySelector(".screen-pane");
      for (const type of ["dragenter", "dragover", "drop"]) {
        target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      }
    }, [[...cut]]);
    await opened(page, "cut.s4");
    const warning = cutCommand.warnings[0].replace("[recording] cut.rec: ", "[recording] ");
    assert.equal(await page.inputValue("#script"), cutCommand.script + `# ${warning}\n`);
    // A newer recording is refused with the byte where it goes wrong.
    const newer = Buffer.from([0x53, 0x34, 0x52, 0x43, 9, 0, 16, 0]);
    await page.setInputFiles("#open-file", { name: "new.rec", mimeType: "application/octet-stream", buffer: newer });
    await page.waitForFunction(() => document.body.dataset.opened === "refused");
    assert.match(await page.textContent("#link-notice"),
      /'new\.rec' was not opened: as a recording, the header at byte 4: the recording is of version 9, newer than this sigma400 reads \(1\)/);
    await noProblems(page);
  });

  test("dropped on the page opens as from the chooser; a file that is no script is refused", async () => {
    const page = await pageAt(fileUrl);
    const drop = (name, bytes) => page.evaluate(([n, b]) => {
      const data = new DataTransfer();
      data.items.add(new File([Uint8Array.from(b)], n));
      const target = document.querySelector(".screen-pane");
      for (const type of ["dragenter", "dragover", "drop"]) {
        target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      }
    }, [name, [...bytes]]);
    await drop("dropped.s4", Buffer.from(MINE));
    await opened(page, "dropped.s4");
    assert.equal(await page.inputValue("#script"), MINE);
    assertSame(await compareCanvas(page, runCommand(MINE).png), "the dropped file");
    // A picture is not a script: the editor keeps its text and the page says why.
    await drop("picture.png", [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);
    await page.waitForFunction(() => document.body.dataset.opened === "refused");
    assert.match(await page.textContent("#link-notice"), /'picture\.png' was not opened: the page opens a recording or a DXF drawing or a call script/);
    assert.equal(await page.inputValue("#script"), MINE);
    await noProblems(page);
  });
});

describe("the example menu", () => {
  test("opens each example of examples/ as the command runs it, and Back returns", async () => {
    const page = await pageAt(`${fileUrl}#s=`);
    await typeScript(page, "OpenDisplay 1\nFillRect 0 0 50 50\n");
    const mine = await canvasDigest(page);
    const names = await page.locator("#examples option:not([hidden])").evaluateAll((o) => o.map((x) => x.value));
    const files = fs.readdirSync(path.join(root, "examples")).filter((f) => f.endsWith(".s4")).sort();
    assert.deepEqual(names, ["demo.s4", ...files]);
    for (const file of files) {
      await page.selectOption("#examples", file);
      const text = fs.readFileSync(path.join(root, "examples", file), "utf8");
      await page.waitForFunction((t) => document.getElementById("script").value === t, text);
      await settled(page);
      const expected = runCommand(text, file);
      assertSame(await compareCanvas(page, expected.png), file);
      assert.equal(await page.textContent("#json"), expected.stdout);
    }
    // An edited example is no longer the example: the menu says whose it is.
    await page.click("#script");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("SetColour 3\n");
    assert.equal(await page.inputValue("#examples"), "");
    assert.equal(await page.locator("#examples option:checked").textContent(), `${files.at(-1)}, edited`);
    await fragmentFollows(page); // in the same history entry
    for (let i = 0; i < files.length; i++) await page.goBack();
    await page.waitForFunction(() => document.getElementById("script").value === "OpenDisplay 1\nFillRect 0 0 50 50\n");
    await settled(page);
    assert.equal(await canvasDigest(page), mine);
    await noProblems(page);
  });

  test("switching examples quickly keeps every script in the history", async () => {
    const page = await pageAt(`${fileUrl}#s=`);
    const mine = "OpenDisplay 1\nSetColour 5\nFillRect 0 0 80 80\n";
    await typeScript(page, mine);
    await page.selectOption("#examples", "hello.s4");
    await page.selectOption("#examples", "view.s4");
    const view = fs.readFileSync(path.join(root, "examples", "view.s4"), "utf8");
    await page.waitForFunction((t) => document.getElementById("script").value === t, view);
    await fragmentFollows(page);
    await page.goBack();
    await page.goBack();
    await page.waitForFunction((t) => document.getElementById("script").value === t, mine);
    await noProblems(page);
  });

  test("lists the 52 slots with their arguments", async () => {
    const page = await pageAt(fileUrl);
    const rows = await page.locator("#slots tbody tr").count();
    assert.equal(rows, 52);
    const line = await page.locator("#slots tbody tr").nth(29).textContent();
    assert.match(line, /^29LineRels16 dx, s16 dy4-A solid line one pixel wide, /);
    await noProblems(page);
  });
});

describe("a long script", () => {
  // 3,000 numbered calls: each line says its own number, so that the gutter and the text
  // can be checked against each other wherever the editor is scrolled.
  const LINES = 3000;
  const text = ["OpenDisplay 1", "SetWindow 0 0 639 399",
    ...Array.from({ length: LINES - 2 }, (_, i) => `PlotPoints 1 [${i % 640},${Math.floor(i / 640)}]`)].join("\n");

  test("the editor shows every line, with its number, wherever it is scrolled", async () => {
    const page = await pageAt(`${fileUrl}#s=`);
    await page.fill("#script", text);
    await settled(page);
    const view = () => page.evaluate(() => {
      const t = document.getElementById("script");
      const box = t.getBoundingClientRect();
      // The lines whose box meets the textarea's, in the gutter and in the marks layer.
      const inView = (nodes) => [...nodes].filter((n) => {
        const r = n.getBoundingClientRect();
        return r.bottom > box.top + 6 && r.top < box.bottom - 6;
      });
      const gutterLines = document.getElementById("gutter").textContent.split("\n");
      const gutterTop = document.getElementById("gutter").getBoundingClientRect().top + 6;
      const lineHeight = parseFloat(getComputedStyle(t).lineHeight);
      const numbers = gutterLines.map((n, i) => ({ n: Number(n), top: gutterTop + i * lineHeight }))
        .filter((g) => g.top + lineHeight > box.top + 6 && g.top < box.bottom - 6).map((g) => g.n);
      const marks = inView(document.querySelectorAll("#backdrop .line")).map((l) => Number(l.dataset.line));
      const first = Math.floor(t.scrollTop / lineHeight) + 1;
      return { numbers, marks, first, scrollTop: t.scrollTop, max: t.scrollHeight - t.clientHeight };
    });
    const seen = new Set();
    for (const fraction of [0, 0.25, 0.5, 0.9, 1]) {
      await page.evaluate((f) => {
        const t = document.getElementById("script");
        t.scrollTop = f * (t.scrollHeight - t.clientHeight);
      }, fraction);
      await settled(page);
      const v = await view();
      assert.ok(v.numbers.length > 10, `at ${fraction}: ${v.numbers.length} numbers in view`);
      // The numbers in view run on without a gap from the first line in view.
      assert.deepEqual(v.numbers, v.numbers.map((_, i) => v.numbers[0] + i), `at ${fraction}`);
      assert.ok(Math.abs(v.numbers[0] - v.first) <= 1, `at ${fraction}: first number ${v.numbers[0]}, first line ${v.first}`);
      assert.deepEqual(v.marks, v.numbers, `at ${fraction}: the marks layer follows the gutter`);
      v.numbers.forEach((n) => seen.add(n));
    }
    assert.ok(seen.has(1) && seen.has(LINES), "the first and the last line are shown");
    // An error far down is marked where it is, once it is scrolled to.
    await page.evaluate(() => {
      const t = document.getElementById("script");
      t.focus();
      t.setSelectionRange(t.value.length, t.value.length);
    });
    await page.keyboard.type(" zz");
    await settled(page);
    assert.equal(await page.getAttribute("body", "data-status"), SCRIPT_ERROR);
    await page.locator("#messages .error").first().click();
    await settled(page);
    assert.deepEqual(await page.locator("#gutter .error-line").allTextContents(), [String(LINES)]);
    assert.equal(await page.locator(`#backdrop .line.error-line`).getAttribute("data-line"), String(LINES));
    await noProblems(page);
  });

  test("the picture follows each edit, at once, as the command draws the edited script", async () => {
    const page = await pageAt(`${fileUrl}#s=${encodeURIComponent(text)}`);
    assert.match(await page.textContent("#timing"), new RegExp(`^${LINES} of ${LINES} calls`));
    await page.click("#script");
    await page.keyboard.press("Control+End");
    const edits = ["\nSetColour 12", "\nFillRect 100 100 300 200", "\nSetXorMode", "\nFillRect 200 150 400 250"];
    let edited = text;
    for (const edit of edits) {
      await page.keyboard.type(edit);
      await settled(page);
      edited += edit;
      const expected = runCommand(edited + "\n");
      assertSame(await compareCanvas(page, expected.png), `after typing ${JSON.stringify(edit)}`);
    }
    await noProblems(page);
  });
});

describe("the pixel inspector", () => {
  test("stays in view over every part of the screen at every scale and window size", async () => {
    for (const [width, height] of [[1400, 1000], [1000, 700], [1920, 1080]]) {
      const page = await openPage(browser, fileUrl, { width, height });
      for (const scale of ["1", "2", "3", "4"]) {
        await page.selectOption("#scale", scale);
        const screen = page.locator("#screen");
        for (const [fx, fy] of [[0.1, 0.02], [0.5, 0.5], [0.9, 0.98]]) {
          await screen.scrollIntoViewIfNeeded();
          const box = await screen.boundingBox();
          // The point of the screen to hover, scrolled into the window first.
          const x = fx * box.width;
          const y = fy * box.height;
          await page.evaluate(({ x, y }) => {
            const r = document.getElementById("screen").getBoundingClientRect();
            const frame = document.getElementById("screen-frame");
            frame.scrollLeft = Math.max(0, x - frame.clientWidth / 2);
            frame.scrollTop = Math.max(0, y - frame.clientHeight / 2);
            const top = r.top + window.scrollY + y - frame.scrollTop;
            window.scrollTo(0, Math.max(0, top - window.innerHeight / 2));
          }, { x, y });
          await screen.hover({ position: { x, y } });
          const where = `window ${width}x${height}, scale ${scale}, at ${fx},${fy} of the screen`;
          assert.ok(await page.getAttribute("#inspector", "data-x"), `${where}: nothing inspected`);
          const inspector = await page.locator("#inspector").boundingBox();
          assert.ok(inspector.y >= 0 && inspector.y + inspector.height <= height + 0.5,
            `${where}: the inspector is at y ${inspector.y}..${inspector.y + inspector.height}`);
        }
      }
      await noProblems(page);
    }
  });

  test("follows the picture as it changes under the mouse, and clears when the mouse leaves", async () => {
    const page = await pageAt(`${fileUrl}#s=`);
    await typeScript(page, "OpenDisplay 1\nSetWindow 0 0 639 399\nSetColour 4\n");
    await page.locator("#screen").hover({ position: { x: 50.5, y: 50.5 } });
    assert.equal(await page.getAttribute("#inspector", "data-value"), "0");
    // An edit draws under the mouse: the inspector shows the new pixel.
    await page.keyboard.type("FillRect 0 0 100 100\nSetColour 5\n");
    await settled(page);
    assert.equal(await page.getAttribute("#inspector", "data-value"), "4");
    // During Play, at each step: 0 before the FillRect, 4 from it on.
    const values = await playWatching(page, 1, "inspector", "data-value");
    assert.ok(values.includes("0") && values.includes("4"), `during Play the inspector showed ${values}`);
    await page.mouse.move(5, 5);
    assert.match(await page.textContent("#inspector"), /Move the mouse over the screen/);
    await noProblems(page);
  });
});

describe("the page's words", () => {
  test("a script typed over the whole of an example is the user's own, not an edited example", async () => {
    const page = await pageAt(fileUrl);
    await page.click("#script");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("\nSetColour 3");
    assert.equal(await page.locator("#examples option:checked").textContent(), "demo.s4, edited");
    await typeScript(page, "OpenDisplay 1\n");
    assert.equal(await page.locator("#examples option:checked").textContent(), "(your script)");
    const download = page.waitForEvent("download");
    await page.click("#download-script");
    assert.equal((await download).suggestedFilename(), "script.s4");
    await noProblems(page);
  });

  test("an @file literal says what a visitor can write instead", async () => {
    const page = await pageAt(`${fileUrl}#s=`);
    await typeScript(page, "OpenDisplay 1\nBitmapText @title.txt 0 0\n");
    const message = await page.locator("#messages .error").textContent();
    assert.match(message, /<hex bytes>/);
    assert.doesNotMatch(message, /embedder/);
    await noProblems(page);
  });

  test("the footer links the script reference and the slot guide, which the site holds", async () => {
    const page = await pageAt(fileUrl);
    const links = await page.locator("footer a").evaluateAll((a) => a.map((x) => x.getAttribute("href")));
    assert.deepEqual(links, ["docs/scripts.md", "docs/slots.md"]);
    for (const link of links) {
      assert.equal(fs.readFileSync(path.join(site, link), "utf8"), fs.readFileSync(path.join(root, link), "utf8"));
    }
    await noProblems(page);
  });

  test("the slot list gives each slot its line from the slot guide", async () => {
    const page = await pageAt(fileUrl);
    const rows = await page.locator("#slots tbody tr").evaluateAll((r) =>
      r.map((row) => ({ name: row.cells[1].textContent, line: row.cells[5].textContent, href: row.cells[1].querySelector("a").getAttribute("href") })));
    assert.equal(rows.length, 52);
    const guide = fs.readFileSync(path.join(root, "docs", "slots.md"), "utf8").replace(/`/g, "").replace(/\s+/g, " ");
    for (const row of rows) {
      assert.ok(row.line.length > 10, `${row.name}: "${row.line}"`);
      // As the guide writes it, but for a capital first letter.
      assert.ok(guide.includes(row.line.slice(1)), `${row.name}: "${row.line}" is not in the guide`);
      assert.match(row.href, /^docs\/slots\.md#[a-z0-9-]+$/);
    }
    const line = rows.find((r) => r.name === "FillRect");
    assert.match(line.line, /^A rectangle /);
    await noProblems(page);
  });
});
