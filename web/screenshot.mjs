// Takes the README's picture of the playground (docs/playground.png) in headless Chromium,
// and measures the page: how long the demo's run takes after a keystroke, and the time from
// a keystroke to the new picture on the screen with a 10,000-line script.
//   node web/screenshot.mjs [OUTPUT.png]     (after scripts/build-web)
import path from "node:path";
import { fileUrl, launch, openPage, settled } from "./test/support.mjs";

const output = path.resolve(process.argv[2] || "docs/playground.png");
const KEYSTROKES = 30;

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const f = (x) => x.toFixed(1);
  return `median ${f(sorted[sorted.length >> 1])} ms, fastest ${f(sorted[0])} ms, slowest ${f(sorted.at(-1))} ms over ${sorted.length} keystrokes`;
}

// Types a space or a backspace at the end of the script, by turns, and measures each time
// from the key's event to the first frame after the page has drawn that edit's picture.
async function keystrokes(page) {
  const times = [];
  await page.click("#script");
  await page.keyboard.press("Control+End");
  for (let i = 0; i < KEYSTROKES; i++) {
    await page.evaluate(() => {
      const before = document.body.dataset.rendered;
      globalThis.latency = new Promise((resolve) => {
        let pressed = 0;
        document.getElementById("script").addEventListener("keydown", () => { pressed = performance.now(); }, { once: true });
        const watch = new MutationObserver(() => {
          if (document.body.dataset.rendered === before) return;
          watch.disconnect();
          requestAnimationFrame(() => resolve(performance.now() - pressed));
        });
        watch.observe(document.body, { attributes: true, attributeFilter: ["data-rendered"] });
      });
    });
    await page.keyboard.press(i % 2 ? "Backspace" : "Space");
    times.push(await page.evaluate(() => globalThis.latency));
    await settled(page);
  }
  return times;
}

const browser = await launch();
try {
  const page = await openPage(browser, fileUrl, { width: 1360, height: 860 });

  // The demo's run after each keystroke, as the page reports it in #timing (the run in the
  // worker, without the drawing).
  const runs = [];
  await page.click("#script");
  await page.keyboard.press("Control+End");
  for (let i = 0; i < KEYSTROKES; i++) {
    await page.keyboard.press(i % 2 ? "Backspace" : "Space");
    await settled(page);
    runs.push(Number(/in ([\d.]+) ms/.exec(await page.textContent("#timing"))[1]));
  }
  console.log(`demo run: ${summary(runs)}`);
  console.log(`demo keystroke to picture: ${summary(await keystrokes(page))}`);

  // A 10,000-line script: the demo's lines over and over, put into the editor at once.
  const demo = await page.evaluate(() => globalThis.sigma400Examples[0].text.trimEnd().split("\n"));
  const lines = Array.from({ length: 10000 }, (_, i) => demo[i % demo.length]);
  await page.evaluate((text) => {
    const editor = document.getElementById("script");
    editor.value = text;
    editor.dispatchEvent(new Event("input"));
  }, lines.join("\n"));
  await settled(page);
  const timing = await page.textContent("#timing");
  console.log(`10,000 lines (${timing}): keystroke to picture ${summary(await keystrokes(page))}`);

  // Back to the demo for the picture.
  await page.selectOption("#examples", "demo.s4");
  await page.waitForFunction(() => document.getElementById("script").value === globalThis.sigma400Examples[0].text);
  await settled(page);

  // The picture: the demo at its last call, the mouse over the bottom-right quarter's view.
  await page.keyboard.press("Control+Home");
  await page.locator("#screen").hover({ position: { x: 505.5, y: 285.5 } });
  await page.screenshot({ path: output, fullPage: true });
  console.log(`wrote ${output}`);
  if (page.problems.length) throw new Error(page.problems.join("\n"));
} finally {
  await browser.close();
}
