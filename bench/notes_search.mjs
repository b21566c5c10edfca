// Typing in the notes search over a generated workspace of 10,000 notes. Each keystroke is
// an input event on the search field. Two figures per keystroke: the time the page takes to
// handle the event (the field's own update; the list follows as deferred work that React can
// interrupt), which the budget is judged on, and the time to the second frame after it, by
// which the search and the list have been drawn. Frames are slow under a virtual display, so
// the idle frame interval of the same page is printed beside them.
// Run through bench/run.sh (it provides the display and the session bus).
import { rm } from "node:fs/promises";
import { loadAverage, MAKE_WORKSPACE, openGeneratedWorkspace } from "./generated_workspace.mjs";
import { median, parseOptions, percentile, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  rounds: 5,
  notes: 10000,
  folders: 200,
  budget: 16,
  query: "meeting notes",
  generator: MAKE_WORKSPACE,
});

const TYPE_QUERY = async (query) => {
  const field = document.querySelector("input[aria-label='Search notes']");
  const setValue = Object.getOwnPropertyDescriptor(
    HTMLInputElement.prototype,
    "value",
  ).set;
  const frame = () =>
    new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const times = [];
  field.focus();
  for (let i = 1; i <= query.length; i++) {
    const start = performance.now();
    setValue.call(field, query.slice(0, i));
    field.dispatchEvent(new Event("input", { bubbles: true }));
    const handled = performance.now() - start;
    await frame();
    await new Promise((resolve) => setTimeout(resolve, 0));
    await frame();
    times.push({ handled, drawn: performance.now() - start });
  }
  setValue.call(field, "");
  field.dispatchEvent(new Event("input", { bubbles: true }));
  await frame();
  return times;
};

const { app, folder, dirs } = await openGeneratedWorkspace({
  label: "bench-notes-search",
  generator: options.generator,
  notes: options.notes,
  folders: options.folders,
});
const rounds = [];
let idleFrames = [];
try {
  await app.open("/");
  await app.driver.wait(
    () =>
      app.driver.executeScript(
        `return performance.getEntriesByName("plumea:notes-loaded").length > 0`,
      ),
    120_000,
  );
  idleFrames = await app.driver.executeAsyncScript(`
    const done = arguments[0]; const out = []; let last = performance.now();
    const tick = () => { const now = performance.now(); out.push(now - last); last = now;
      if (out.length < 30) requestAnimationFrame(tick); else done(out.slice(5)); };
    requestAnimationFrame(tick);`);
  for (let round = 0; round < options.rounds; round++) {
    rounds.push(
      await app.driver.executeAsyncScript(
        `const done = arguments[1]; (${TYPE_QUERY})(arguments[0]).then(done);`,
        options.query,
      ),
    );
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}

const all = rounds.flat();
printTable(
  [
    "round",
    "handled, median (ms)",
    "handled, slowest (ms)",
    "drawn (2nd frame), median (ms)",
  ],
  rounds.map((times, round) => [
    round,
    median(times.map((t) => t.handled)).toFixed(1),
    Math.max(...times.map((t) => t.handled)).toFixed(1),
    median(times.map((t) => t.drawn)).toFixed(1),
  ]),
);
const handled = median(all.map((t) => t.handled));
const handledP90 = percentile(
  all.map((t) => t.handled),
  0.9,
);
console.log(
  `\ntyping "${options.query}" over ${options.notes} notes: handled in ${handledP90.toFixed(1)} ms per keystroke ` +
    `(p90; median ${handled.toFixed(1)} ms), drawn by the second frame in ` +
    `${median(all.map((t) => t.drawn)).toFixed(1)} ms (idle frame interval here ${median(idleFrames).toFixed(1)} ms); ` +
    `budget ${options.budget} ms at p90 — ${handledP90 <= options.budget ? "within budget" : "OVER BUDGET"}`,
);
process.exitCode = handledP90 <= options.budget ? 0 : 2;
console.log(`load average at the end: ${await loadAverage()}`);
