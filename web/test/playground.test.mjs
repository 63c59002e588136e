// The playground in headless Chromium, against the `sigma400` command: the same script gives
// the same pixels, the same result lines, the same state and the same messages.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import {
  canvasDigest, compareCanvas, demoPng, fileUrl, launch, openPage, root, runCommand, serve,
  settled, site, typeScript,
} from "./support.mjs";

// A script with a zoomed view, XOR drawing and a call that reports through out pointers.
const SCRIPT = `OpenDisplay 4
SetWindow 0 0 639 399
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

const SCRIPT_ERROR = "13"; // SIGMA400_ERROR_SCRIPT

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
    assert.equal(await page.textContent("#state"), expected.state);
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
    const value = Number(await page.getAttribute("#inspector", "data-value"));
    const bits = [3, 2, 1, 0].map((p) => (value >> p) & 1).join("");
    assert.match(text, new RegExp(`colour ${value} .*planes 3\\.\\.0: ${bits}`));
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
    const callLines = lines.map((l, i) => (l.trim() ? i + 1 : 0)).filter(Boolean);
    assert.equal(await page.getAttribute("#step", "max"), String(callLines.length));
    for (const k of [0, 4, 9, callLines.length]) {
      await page.locator("#step").fill(String(k));
      await settled(page);
      const prefix = k === 0 ? "" : lines.slice(0, callLines[k - 1]).join("\n") + "\n";
      const expected = runCommand(prefix);
      assert.equal(expected.status, 0, expected.stderr);
      assertSame(await compareCanvas(page, expected.png), `after ${k} calls`);
      assert.equal(await page.textContent("#json"), expected.stdout);
      assert.equal(await page.textContent("#state"), expected.state);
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
    // Play draws call by call from the first to the last, and stops there.
    const end = await canvasDigest(page);
    const seen = await page.evaluate(() => {
      const steps = new Set();
      const slider = document.getElementById("step");
      const watch = setInterval(() => steps.add(slider.value), 1);
      document.getElementById("play").click();
      return new Promise((resolve) => {
        const done = setInterval(() => {
          if (document.getElementById("play").textContent === "Play") {
            clearInterval(done);
            clearInterval(watch);
            resolve(steps.size);
          }
        }, 5);
      });
    });
    assert.ok(seen > 3, `Play showed ${seen} steps`);
    assert.equal(await page.inputValue("#step"), String(callLines.length + 1));
    assert.equal(await canvasDigest(page), end);
    // Part way, the step line is marked in the editor.
    await page.locator("#step").fill("2");
    await settled(page);
    assert.equal(await page.locator("#backdrop .step-line").count(), 1);
    assert.equal(await page.locator("#backdrop .step-line").textContent(), lines[1]);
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

  test("a damaged link says so and opens the demo", async () => {
    const page = await pageAt(`${fileUrl}#z=AAAA`);
    assert.match(await page.textContent("#messages"), /could not be opened/);
    assert.equal(await page.inputValue("#examples"), "demo.s4");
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
    assert.match(line, /^29LineRels16 dx, s16 dy4-$/);
    await noProblems(page);
  });
});
