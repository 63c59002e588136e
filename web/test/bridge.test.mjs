// The page's bridge to the module (bridge.js over playground.cpp), under node: what the page
// takes from the module rather than working out itself. Which lines are calls, the outcome of
// a run, the view's world coordinates and the picture at step 0 all come from here.
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { before, describe, test } from "node:test";
import vm from "node:vm";
import { runCommand, site } from "./support.mjs";

let machine;
before(async () => {
  const createSigma400 = createRequire(import.meta.url)(path.join(site, "sigma400.js"));
  vm.runInThisContext(fs.readFileSync(path.join(site, "bridge.js"), "utf8"));
  const module = await createSigma400({ wasmBinary: fs.readFileSync(path.join(site, "sigma400.wasm")) });
  machine = new globalThis.Sigma400Machine(module);
});

// Comment lines, blank lines, an indented comment and a comment after a call: only the
// lines with a slot's name are calls.
const SCRIPT = [
  "# a comment first",
  "OpenDisplay 2",
  "",
  "SetWindow 0 0 639 399   # the whole screen",
  "    # indented",
  "\t",
  "SetColour 12",
  "GetZoom",
  "FillRect 10 10 20 20",
  "#FillRect 0 0 639 399",
  "",
].join("\n");
const CALLS = [[2, "OpenDisplay"], [4, "SetWindow"], [7, "SetColour"], [8, "GetZoom"], [9, "FillRect"]];

describe("a run's report", () => {
  test("lists every call of the script as [line, slot], and no comment or blank line", () => {
    const { report, pixels } = machine.run("s.s4", SCRIPT, -1);
    assert.equal(report.outcome, "ran");
    assert.deepEqual(report.calls, CALLS);
    assert.equal(report.made, CALLS.length);
    const expected = runCommand(SCRIPT, "s.s4");
    assert.equal(report.json, expected.stdout);
    assert.deepEqual(report.state, JSON.parse(expected.state));
    assert.equal(pixels.length, machine.facts.width * machine.facts.height);
  });

  test("keeps the whole call list at a part of the script, and makes only that part", () => {
    for (const steps of [1, 3, CALLS.length]) {
      const { report } = machine.run("s.s4", SCRIPT, steps);
      assert.deepEqual(report.calls, CALLS, `step ${steps}`);
      assert.equal(report.made, steps);
      const prefix = SCRIPT.split("\n").slice(0, CALLS[steps - 1][0]).join("\n") + "\n";
      assert.equal(report.json, runCommand(prefix, "s.s4").stdout, `step ${steps}`);
    }
  });

  test("at step 0 shows the machine after LoadEntry alone, as a script without calls leaves it", () => {
    const { report, pixels } = machine.run("s.s4", SCRIPT, 0);
    const empty = runCommand("# no calls\n", "s.s4");
    assert.equal(report.outcome, "ran");
    assert.equal(report.made, 0);
    assert.deepEqual(report.calls, CALLS);
    assert.equal(report.json, empty.stdout);
    assert.deepEqual(report.state, JSON.parse(empty.state));
    assert.ok(pixels.every((p) => p === 0));
  });

  test("a script with errors makes no call and reports them at any step, with the command's messages", () => {
    const text = "OpenDisplay 1\nFillRect 0 0 zz 9\nNoSuchSlot\n";
    const expected = runCommand(text, "bad.s4");
    for (const steps of [-1, 0, 1]) {
      const { report, pixels } = machine.run("bad.s4", text, steps);
      assert.equal(report.outcome, "script");
      assert.equal(pixels, undefined);
      assert.equal(report.messages, expected.stderr);
      assert.deepEqual(report.errors.map((e) => e.line), [2, 3]);
    }
  });

  test("an @file literal is refused with what a visitor can do instead", () => {
    const { report } = machine.run("f.s4", "OpenDisplay 1\nBitmapText @name.txt 0 0\n", -1);
    assert.equal(report.outcome, "script");
    assert.equal(report.errors.length, 1);
    assert.doesNotMatch(report.errors[0].message, /embedder/);
    assert.match(report.errors[0].message, /<hex bytes>|"text"/);
  });
});

describe("the view", () => {
  // Each lit pixel of a point drawn at world (x, y) lies in a screen column and row whose
  // world ranges hold x and y, whatever the window, origin and zoom.
  const views = [
    { window: "0 0 639 399", origin: "0 0", zoom: 1 },
    { window: "100 50 500 300", origin: "320 200", zoom: 2 },
    { window: "-300 -200 900 700", origin: "10 20", zoom: 3 },
    { window: "1000 1000 1100 1040", origin: "600 380", zoom: 5 },
  ];
  for (const v of views) {
    test(`maps every screen pixel back to the world points drawn there: window ${v.window}, zoom ${v.zoom}`, () => {
      const [x0, y0, x1, y1] = v.window.split(" ").map(Number);
      const points = [[x0, y0], [x1, y1], [Math.floor((x0 + x1) / 2) + 1, Math.floor((y0 + y1) / 2) + 1]];
      for (const [x, y] of points) {
        const text = `OpenDisplay 8\nSetWindow ${v.window}\nSetOrigin ${v.origin}\nSetZoom ${v.zoom}\nPlotPoints 1 [${x},${y}]\n`;
        const { report, pixels, view } = machine.run("v.s4", text, -1);
        assert.equal(report.outcome, "ran");
        const lit = [];
        pixels.forEach((p, i) => p && lit.push([i % machine.facts.width, Math.floor(i / machine.facts.width)]));
        assert.equal(lit.length, 1, `point (${x}, ${y})`);
        const [sx, sy] = lit[0];
        const [cx, cy] = [view.columns[sx], view.rows[sy]];
        assert.ok(cx && cx[0] <= x && x <= cx[1], `column ${sx} shows ${cx}, not x ${x}`);
        assert.ok(cy && cy[0] <= y && y <= cy[1], `row ${sy} shows ${cy}, not y ${y}`);
        assert.equal(cx[1] - cx[0] + 1, Math.min(v.zoom, x1 - cx[0] + 1));
      }
      // Left of the origin and past the window's mapped extent no world point is shown.
      const { view } = machine.run("v.s4", `OpenDisplay 8\nSetWindow ${v.window}\nSetOrigin ${v.origin}\nSetZoom ${v.zoom}\n`, -1);
      const [ox] = v.origin.split(" ").map(Number);
      if (ox > 0) assert.equal(view.columns[ox - 1], null);
      const lastColumn = ox + Math.floor((x1 - x0) / v.zoom);
      if (lastColumn + 1 < machine.facts.width) assert.equal(view.columns[lastColumn + 1], null);
    });
  }
});
