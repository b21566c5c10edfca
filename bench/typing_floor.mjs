// Typing with real key events (one character a key at the caret) into a 2 KB note in Edit,
// against the floor: a bare <textarea> of the editor's size holding the same text in the same
// web view, on the idle notes page. Both are timed the same way in the page, from the keydown
// to the next drawn frame, and split into the key's own handling (keydown to the end of its
// input event's handlers, which is where the page's re-render runs) and the wait for the frame.
// Rounds alternate between the two, so a busy moment of the machine weighs on both.
// Run through bench/run.sh (it provides the display and the session bus).
import { rm } from "node:fs/promises";
import {
  bigNote,
  loadAverage,
  loadNotesPage,
  openNote,
  openNotesFolder,
} from "./preview_notes.mjs";
import { median, parseOptions, percentile, printTable } from "./stats.mjs";
import { bareTextField, typeKeys } from "./typing_keys.mjs";

const options = parseOptions(process.argv.slice(2), {
  bytes: 2_000,
  keys: 20,
  rounds: 3,
  pace: 150,
  budget: 16,
  wait: 120_000,
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const typing = () => ({ keys: options.keys, pace: options.pace, wait: options.wait });

const text = bigNote(options.bytes);
const { app, folder, dirs } = await openNotesFolder("bench-typing-floor", {
  "Small.md": text,
});
const keys = { note: [], bare: [] };
try {
  await app.driver.manage().setTimeouts({ script: options.wait + 60_000 });
  for (let round = 0; round < options.rounds; round++) {
    await loadNotesPage(app, options.wait);
    const opened = await openNote(app, "Small", options.wait);
    if (opened.error) throw new Error(opened.error);
    await sleep(1000);
    keys.note.push(...(await typeKeys(app, "note", typing())));
    await loadNotesPage(app, options.wait);
    await bareTextField(app, text);
    await sleep(1000);
    keys.bare.push(...(await typeKeys(app, "bare", typing())));
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}

const row = (label, times) => {
  const frames = times.map((key) => key.frame);
  const handled = times.map((key) => key.handled);
  return [
    label,
    median(frames).toFixed(1),
    percentile(frames, 0.9).toFixed(1),
    Math.max(...frames).toFixed(1),
    median(handled).toFixed(1),
    percentile(handled, 0.9).toFixed(1),
  ];
};
const kb = `${(text.length / 1000).toFixed(1)} KB`;
printTable(
  [
    "case",
    "key to next frame, median (ms)",
    "p90 (ms)",
    "slowest (ms)",
    "key handled, median (ms)",
    "p90 (ms)",
  ],
  [
    row(`${kb} note, Edit`, keys.note),
    row(`bare <textarea>, ${kb} (floor)`, keys.bare),
  ],
);
const p90 = percentile(
  keys.note.map((key) => key.frame),
  0.9,
);
const floor = percentile(
  keys.bare.map((key) => key.frame),
  0.9,
);
console.log(
  `\n${kb} note p90 ${p90.toFixed(1)} ms (budget ${options.budget} ms), the bare text field's ${floor.toFixed(1)} ms` +
    ` — ${p90 <= options.budget ? "within target" : "OVER TARGET"}`,
);
console.log(`load average: ${await loadAverage()}`);
process.exitCode = p90 <= options.budget ? 0 : 2;
