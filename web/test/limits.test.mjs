// Scripts and links that would hold up a page that ran them on its own thread: a link that
// inflates to far more than a script, a script that takes many seconds, and a long script
// typed into. The page refuses the first with a message, runs the others in its worker and
// keeps answering while they run, and stops a run at its time budget.
import assert from "node:assert/strict";
import zlib from "node:zlib";
import { after, before, describe, test } from "node:test";
import { fileUrl, launch, openPage, serve, settled } from "./support.mjs";

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// A link as the page writes it: "#z=" and the deflated text in base64url.
function link(text) {
  const packed = zlib.deflateRawSync(Buffer.from(text), { level: 9 });
  return `${fileUrl}#z=${packed.toString("base64url")}`;
}

// 5,000 grids over the whole screen: many seconds of drawing.
const GRIDS = "OpenDisplay 1\nSetWindow 0 0 639 399\nDrawGrid 1\n".repeat(5000);

describe("a link", () => {
  // 16 MiB of one comment, and 64 MiB: links of about 22,000 and 87,000 characters.
  for (const mib of [16, 64]) {
    test(`that inflates to ${mib} MiB is refused with a message, before it is inflated, and the demo opens`, async () => {
      const url = link("#".repeat(mib << 20));
      assert.ok(url.length < 100000, `${url.length} characters`);
      const page = await openPage(browser, url);
      assert.equal(await page.getAttribute("body", "data-link"), "refused");
      assert.match(await page.textContent("#link-notice"), /could not be opened: its script is larger than the 8 MiB the page takes from a link/);
      assert.equal(await page.inputValue("#examples"), "demo.s4");
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }
});

describe("a script that runs for seconds", () => {
  test("runs off the page's thread: the page answers input while it runs, and stops it at the time budget", async () => {
    // (7 s in the worker on the build machine, past the 5 s the budget starts at.)
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));
    await page.goto(link(GRIDS));
    await page.waitForSelector("body[data-ready=true]");
    assert.equal(await page.getAttribute("body", "data-run"), "running");
    // While the script runs, the page takes a click and a key, and the editor changes.
    await page.click("details:has(#slots) summary");
    assert.equal(await page.locator("#slots").evaluate((d) => d.closest("details").open), true);
    await page.click("#script");
    await page.keyboard.press("Control+Home");
    await page.keyboard.type("# typed while it runs\n");
    assert.match(await page.inputValue("#script"), /^# typed while it runs\nOpenDisplay 1\n/);
    assert.equal(await page.getAttribute("body", "data-run"), "running");
    // The edit stopped the run of the old text, and the edited script runs in its place. A
    // budget of 1 s, set while it runs, holds for it: the page says the budget was reached
    // and offers more time.
    await page.fill("#budget", "1");
    await page.dispatchEvent("#budget", "change");
    await page.waitForSelector("body[data-status=budget]", { timeout: 30000 });
    assert.match(await page.textContent("#notice"), /ran for more than the time budget of 1 s and was stopped/);
    await page.waitForSelector("body[data-run=idle]", { timeout: 30000 });
    // More time runs it again, with the budget raised.
    await page.click("#more-time");
    assert.equal(await page.inputValue("#budget"), "4");
    assert.equal(await page.getAttribute("body", "data-run"), "running");
    assert.equal(await page.textContent("#notice"), "");
    // A new script does not wait for a long run of the old one to end.
    await page.waitForTimeout(500);
    await page.fill("#script", "OpenDisplay 1\nSetWindow 0 0 639 399\nSetColour 14\nFillRect 0 0 99 99\n");
    await settled(page, 5000);
    assert.equal(await page.getAttribute("body", "data-status"), "0");
    assert.match(await page.textContent("#timing"), /^4 of 4 calls/);
    // After that picture, a run stopped by the budget again.
    await page.fill("#budget", "1");
    await page.evaluate((text) => {
      // Pasted over the whole text (a fill types it in, which takes far longer).
      const editor = document.getElementById("script");
      editor.select();
      const data = new DataTransfer();
      data.setData("text/plain", text);
      editor.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    }, GRIDS);
    await page.waitForSelector("body[data-status=budget]", { timeout: 30000 });
    await page.waitForSelector("body[data-run=idle]", { timeout: 30000 });
    // Every place that shows a run says that this one was stopped, and none shows the last
    // run's picture, lines, state or step as this script's; nothing of it is downloaded.
    const stopped = /stopped by the time budget of 1 s/;
    for (const place of ["#timing", "#step-label", "#json", "#state", "#messages"]) {
      assert.match(await page.textContent(place), stopped, place);
    }
    assert.doesNotMatch(await page.textContent("#messages"), /without errors/);
    assert.match(await page.getAttribute("#screen-frame", "data-empty"), stopped);
    const lit = await page.evaluate(() => {
      const c = document.getElementById("screen");
      return c.getContext("2d").getImageData(0, 0, c.width, c.height).data.some((b) => b !== 0);
    });
    assert.equal(lit, false, "the canvas still shows a picture");
    for (const link of ["#download-png", "#download-lines", "#download-state"]) {
      assert.equal(await page.getAttribute(link, "aria-disabled"), "true", link);
    }
    let downloaded = false;
    page.once("download", () => { downloaded = true; });
    await page.click("#download-png", { force: true }); // a click all the same
    await page.waitForTimeout(200);
    assert.equal(downloaded, false);

    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("a link of 100,000 lines", () => {
  test("opens, and is edited without holding up the page", async () => {
    const lines = ["OpenDisplay 1", "SetWindow 0 0 639 399",
      ...Array.from({ length: 99998 }, (_, i) => `PlotPoints 1 [${i % 640},${Math.floor(i / 640) % 400}]`)];
    const page = await openPage(browser, link(lines.join("\n") + "\n"));
    assert.match(await page.textContent("#timing"), /^100000 of 100000 calls/);
    assert.equal(await page.locator("#gutter").textContent().then((t) => t.split("\n")[0]), "1");
    // Typing at the end: each key reaches the editor while the script waits for a pause, and
    // then runs once rather than once a key; the picture follows the last edit.
    await page.click("#script");
    await page.keyboard.press("Control+End");
    const runs = Number(await page.getAttribute("body", "data-rendered"));
    await page.keyboard.type("FillRect 0 0 9 9");
    assert.match(await page.inputValue("#script"), /FillRect 0 0 9 9$/);
    await settled(page);
    assert.match(await page.textContent("#timing"), /^100001 of 100001 calls/);
    const ran = Number(await page.getAttribute("body", "data-rendered")) - runs;
    assert.ok(ran >= 1 && ran < 8, `${ran} runs for 16 keys`);
    await page.keyboard.press("Control+End");
    assert.ok(await page.locator("#gutter").textContent().then((t) => t.includes("100001")));
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

// The figures of docs/performance.md: a paste of 100,000 lines over the whole of the demo, from
// Ctrl+V to the first frame that shows the pasted text, and then keystrokes at the end of it,
// each from its key to the first frame after the edit. They are measured and reported here,
// in the browser the tests run; what they are held to is the figure in the docs, not a bound
// in this test.
describe("a paste of 100,000 lines", () => {
  test("goes into the editor whole, and the editor takes keys after it", async (t) => {
    const server = await serve();
    const context = await browser.newContext({ viewport: { width: 1360, height: 860 } });
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));
    try {
      await page.goto(server.url);
      await page.waitForSelector("body[data-ready=true]");
      await settled(page);
      const demo = await page.evaluate(() => globalThis.sigma400Examples[0].text.trimEnd().split("\n"));
      const text = Array.from({ length: 100000 }, (_, i) => demo[i % demo.length]).join("\n") + "\n";
      await page.evaluate((x) => navigator.clipboard.writeText(x), text);
      await page.click("#script");
      await page.keyboard.press("Control+A");
      const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const started = Date.now();
      await page.keyboard.press("Control+V");
      await frame();
      const pasted = Date.now() - started;
      assert.equal(await page.inputValue("#script"), text);
      // Pasted over the whole demo, the script is the user's own.
      assert.equal(await page.locator("#examples option:checked").textContent(), "(your script)");
      const keys = [];
      await page.keyboard.press("Control+End");
      for (let i = 0; i < 10; i++) {
        await page.evaluate(() => {
          const editor = document.getElementById("script");
          globalThis.keyTime = new Promise((resolve) => {
            let down = 0;
            editor.addEventListener("keydown", () => { down = performance.now(); }, { once: true });
            editor.addEventListener("input", () => requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - down))), { once: true });
          });
        });
        await page.keyboard.press(i % 2 ? "Backspace" : "Space");
        keys.push(await page.evaluate(() => globalThis.keyTime));
      }
      assert.equal(await page.inputValue("#script"), text);
      keys.sort((a, b) => a - b);
      const figures = `paste of 100,000 lines drawn in ${pasted} ms; a keystroke at 100,000 lines: ` +
        `median ${keys[keys.length >> 1].toFixed(0)} ms, slowest ${keys.at(-1).toFixed(0)} ms over ${keys.length}`;
      t.diagnostic(figures);
      await settled(page, 60000);
      assert.match(await page.textContent("#timing"), /^\d+ of \d+ calls|stopped/);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      server.close();
    }
  });
});
