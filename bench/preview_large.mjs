// Large notes in the editor's preview. A 1 MB note (the README-like note of preview_typing)
// switched from Edit to Split: click to the preview's first content, and the longest the
// page's main thread was held meanwhile (largest lateness of a 5 ms timer) beside the idle
// page's over the same span. A 5 MB note of real READMEs joined: opened in Edit (click to the
// text shown), then Split and Preview (click to the text, to the first preview screen), and
// the web process's peak memory while previewing (sampled every ~100 ms) beside its idle figure.
// Beside them, the web view's floor: a bare text area given each note's text (set to shown),
// and its width then halved (to laid out again), which Split does to the note's field.
// Run through bench/run.sh (it provides the display and the session bus).
import { rm } from "node:fs/promises";
import {
  bareFieldFloor,
  bigNote,
  idleHold,
  loadAverage,
  loadNotesPage,
  openNote,
  openNotesFolder,
  realReadmes,
  sampleWebMemory,
  switchMode,
  webMemoryMb,
  webProcesses,
} from "./preview_notes.mjs";
import { parseOptions, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  bytes: 1_000_000,
  large: 5_000_000,
  firstPreviewBudget: 1000,
  holdBudget: 100,
  textBudget: 500,
  memoryBudget: 250,
  // How long previewing is watched for memory after the first screen.
  settle: 5_000,
  wait: 180_000,
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const size = (bytes) => (bytes >= 1e6 ? `${(bytes / 1e6).toFixed(1)} MB` : `${(bytes / 1e3).toFixed(0)} KB`);
const ms = (value) =>
  value === null || value === undefined ? "never" : value.toFixed(0);

const real = await realReadmes(options.large);
const { app, folder, dirs } = await openNotesFolder("bench-preview-large", {
  "Big.md": bigNote(options.bytes),
  "Readmes.md": real.text,
});
const rows = [];
const checks = [];
try {
  await app.driver.manage().setTimeouts({ script: options.wait + 60_000 });
  const openIn = async (title) => {
    await loadNotesPage(app, options.wait);
    const opened = await openNote(app, title, options.wait);
    if (opened.error) throw new Error(`${title}: ${opened.error}`);
    await sleep(1000);
    return opened;
  };

  // The web view's floor for each note's text in a bare text area, on the idle notes page.
  const big = bigNote(options.bytes);
  await loadNotesPage(app, options.wait);
  // The first text area of the page pays for readying the field's code: not part of the floor.
  await bareFieldFloor(app, "Warming up.");
  for (const [label, text] of [
    [size(options.bytes), big],
    [size(options.large), real.text],
  ]) {
    const floor = await bareFieldFloor(app, text);
    rows.push([`floor: bare <textarea>, ${label}`, ms(floor.shown), "—", "—", `${ms(floor.rewidth)} (width halved)`, "—"]);
  }

  // 1 MB, Edit to Split, beside the idle page's longest hold over the same span.
  await openIn("Big");
  const split = await switchMode(app, "Split", options.wait);
  await openIn("Big");
  const idle = await idleHold(app, Math.max(500, split.took));
  rows.push([
    `${size(options.bytes)}, Edit → Split`,
    "—",
    ms(split.text),
    ms(split.preview),
    ms(split.worst),
    ms(idle),
  ]);
  checks.push([
    `1 MB Split first preview ${ms(split.preview)} ms (budget ${options.firstPreviewBudget} ms)`,
    split.preview !== null && split.preview <= options.firstPreviewBudget,
  ]);
  checks.push([
    `1 MB Split longest hold ${ms(split.worst)} ms, idle page ${ms(idle)} ms (budget ${options.holdBudget} ms)`,
    split.worst <= options.holdBudget,
  ]);

  // 5 MB: open in Edit, then Split and Preview, memory sampled from before each switch.
  const pids = await webProcesses(app);
  const opened = await openIn("Readmes");
  await sleep(2000);
  const idleMemory = await webMemoryMb(pids);
  let peak = { pss: 0, rss: 0 };
  for (const mode of ["Split", "Preview"]) {
    if (mode === "Preview") await openIn("Readmes");
    const stop = sampleWebMemory(pids);
    const result = await switchMode(app, mode, options.wait);
    await sleep(options.settle);
    const modePeak = await stop();
    peak = {
      pss: Math.max(peak.pss, modePeak.pss),
      rss: Math.max(peak.rss, modePeak.rss),
    };
    rows.push([
      `${size(options.large)}, Edit → ${mode}`,
      "—",
      ms(result.text),
      ms(result.preview),
      ms(result.worst),
      "—",
    ]);
    if (mode === "Split")
      checks.push([
        `5 MB Split text ${ms(result.text)} ms (budget ${options.textBudget} ms)`,
        result.text !== null && result.text <= options.textBudget,
      ]);
    checks.push([
      `5 MB ${mode} first preview screen ${ms(result.preview)} ms (budget ${options.firstPreviewBudget} ms)`,
      result.preview !== null && result.preview <= options.firstPreviewBudget,
    ]);
  }
  rows.unshift([
    `${size(options.large)}, open in Edit`,
    ms(opened.took),
    "—",
    "—",
    "—",
    "—",
  ]);
  const extra = peak.pss - idleMemory.pss;
  console.log(`${size(options.large)} note: ${real.sources}`);
  console.log(
    `web process memory: idle ${idleMemory.pss.toFixed(0)} MB PSS (${idleMemory.rss.toFixed(0)} MB RSS), ` +
      `peak while previewing ${peak.pss.toFixed(0)} MB PSS (${peak.rss.toFixed(0)} MB RSS)`,
  );
  checks.push([
    `5 MB preview memory: idle + ${extra.toFixed(0)} MB PSS (budget + ${options.memoryBudget} MB)`,
    extra <= options.memoryBudget,
  ]);
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}

printTable(
  [
    "case",
    "click to text (ms)",
    "switch to text (ms)",
    "to first preview (ms)",
    "longest hold (ms)",
    "floor: idle hold (ms)",
  ],
  rows,
);
console.log("");
for (const [text, ok] of checks)
  console.log(`${text} — ${ok ? "within target" : "OVER TARGET"}`);
console.log(`load average: ${await loadAverage()}`);
process.exitCode = checks.every(([, ok]) => ok) ? 0 : 2;
