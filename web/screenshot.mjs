// Takes the README's picture of the playground (docs/playground.png) in headless Chromium,
// and measures how long the page takes to re-render the demo after a keystroke.
//   node web/screenshot.mjs [OUTPUT.png]     (after scripts/build-web)
import path from "node:path";
import { fileUrl, launch, openPage, settled } from "./test/support.mjs";

const output = path.resolve(process.argv[2] || "docs/playground.png");
const browser = await launch();
try {
  const page = await openPage(browser, fileUrl, { width: 1360, height: 860 });

  // Re-rendering: each keystroke runs the whole demo again; the page reports the time of the
  // run and of drawing it in #timing.
  const times = [];
  await page.click("#script");
  await page.keyboard.press("Control+End");
  for (let i = 0; i < 30; i++) {
    if (i % 2) await page.keyboard.press("Backspace");
    else await page.keyboard.type(" ");
    await settled(page);
    times.push(Number(/in ([\d.]+) ms/.exec(await page.textContent("#timing"))[1]));
  }
  times.sort((a, b) => a - b);
  const median = times[times.length >> 1];
  console.log(`demo re-render: median ${median} ms, fastest ${times[0]} ms, slowest ${times.at(-1)} ms over ${times.length} keystrokes`);

  // The picture: the demo at its last call, the mouse over the bottom-right quarter's view.
  await page.keyboard.press("Control+Home");
  await page.locator("#screen").hover({ position: { x: 505.5, y: 285.5 } });
  await page.screenshot({ path: output, fullPage: true });
  console.log(`wrote ${output}`);
  if (page.problems.length) throw new Error(page.problems.join("\n"));
} finally {
  await browser.close();
}
