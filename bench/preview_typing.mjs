// Typing with real key events (one character a key at the caret, as a person types) into a
// 1 MB note: keystroke to the next drawn frame, measured in the page, in Split (text field and
// live preview) against Edit, against a bare <textarea> holding the same text in the same web
// view (the floor: WebKit's own cost of a key in a text field that large), and a 2 KB note's
// p90 in Edit. After the last key in Split, how long the preview takes to catch up.
// Run through bench/run.sh (it provides the display and the session bus).
import { rm } from "node:fs/promises";
import {
  bigNote,
  loadAverage,
  loadNotesPage,
  openNote,
  openNotesFolder,
  switchMode,
} from "./preview_notes.mjs";
import { median, parseOptions, percentile, printTable } from "./stats.mjs";
import { bareTextField, typeKeys } from "./typing_keys.mjs";

const options = parseOptions(process.argv.slice(2), {
  bytes: 1_000_000,
  small: 2_000,
  keys: 20,
  pace: 150,
  target: 1.2,
  smallBudget: 16,
  catchUpBudget: 500,
  // How long to wait for the notes and for the first preview (a busy machine needs minutes).
  wait: 120_000,
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const typing = () => ({ keys: options.keys, pace: options.pace, wait: options.wait });
// Key to next frame, per key (ms).
const frames = async (target) => (await typeKeys(app, target, typing())).map((key) => key.frame);

/** From the last key's frame to the preview showing the newest text (its "plumea:preview-current" mark). */
async function catchUp(app) {
  return app.driver.executeAsyncScript(
    `const [wait, done] = arguments;
     const start = performance.now();
     const check = () => {
       const last = window.__benchLastInput;
       const mark = performance.getEntriesByName("plumea:preview-current").filter((m) => m.startTime >= last).at(-1);
       if (mark) done(mark.startTime - last);
       else if (performance.now() - start > wait) done(null);
       else setTimeout(check, 10);
     };
     check();`,
    options.wait,
  );
}

const big = bigNote(options.bytes);
const { app, folder, dirs } = await openNotesFolder("bench-preview-typing", {
  "Big.md": big,
  "Small.md": bigNote(options.small),
});
const figures = {};
let caughtUp = null;
try {
  await app.driver.manage().setTimeouts({ script: options.wait + 60_000 });
  const fresh = async (title, mode) => {
    await loadNotesPage(app, options.wait);
    const opened = await openNote(app, title, options.wait);
    if (opened.error) throw new Error(opened.error);
    if (mode !== "Edit") {
      const switched = await switchMode(app, mode, options.wait);
      if (switched.preview === null)
        throw new Error(`no preview in ${options.wait} ms`);
    }
    await sleep(1000);
  };
  await fresh("Small", "Edit");
  figures.small = await frames("note");
  await fresh("Big", "Edit");
  figures.edit = await frames("note");
  await fresh("Big", "Split");
  figures.split = await frames("note");
  caughtUp = await catchUp(app);
  // The floor: the notes page idle, a bare text field with the same text on it.
  await loadNotesPage(app, options.wait);
  await bareTextField(app, big);
  await sleep(1000);
  figures.bare = await frames("bare");
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}

const row = (label, times) => [
  label,
  median(times).toFixed(1),
  percentile(times, 0.9).toFixed(1),
  Math.max(...times).toFixed(1),
];
printTable(
  ["case", "key to next frame, median (ms)", "p90 (ms)", "slowest (ms)"],
  [
    row(`${(options.small / 1000).toFixed(0)} KB note, Edit`, figures.small),
    row(
      `bare <textarea>, ${(big.length / 1e6).toFixed(2)} MB (floor)`,
      figures.bare,
    ),
    row(`${(big.length / 1e6).toFixed(2)} MB note, Edit`, figures.edit),
    row(`${(big.length / 1e6).toFixed(2)} MB note, Split`, figures.split),
  ],
);
const editRatio = median(figures.edit) / median(figures.bare);
const splitRatio = median(figures.split) / median(figures.edit);
const smallP90 = percentile(figures.small, 0.9);
const checks = [
  [
    `2 KB note p90 ${smallP90.toFixed(1)} ms (budget ${options.smallBudget} ms)`,
    smallP90 <= options.smallBudget,
  ],
  [
    `Edit ${editRatio.toFixed(2)}x the bare text field (target ${options.target}x)`,
    editRatio <= options.target,
  ],
  [
    `Split ${splitRatio.toFixed(2)}x Edit (target ${options.target}x)`,
    splitRatio <= options.target,
  ],
  [
    `preview caught up ${caughtUp === null ? "never" : `${caughtUp.toFixed(0)} ms`} after the last key (budget ${options.catchUpBudget} ms)`,
    caughtUp !== null && caughtUp <= options.catchUpBudget,
  ],
];
console.log("");
for (const [text, ok] of checks)
  console.log(`${text} — ${ok ? "within target" : "OVER TARGET"}`);
console.log(`load average: ${await loadAverage()}`);
process.exitCode = checks.every(([, ok]) => ok) ? 0 : 2;
