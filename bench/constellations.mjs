// Opening the constellations over the generated 10,000-note workspace: from the click
// on its navigation link to the first content links on screen (the page's
// "plumea:constellation-links-drawn" mark), and the longest time the page's main
// thread was held meanwhile (the largest lateness of a 5 ms timer). The floor is the
// same timer's largest lateness over the same span on the idle notes page.
// Run through bench/run.sh (it provides the display and the session bus).
import { rm } from "node:fs/promises";
import { loadAverage, MAKE_WORKSPACE, openGeneratedWorkspace } from "./generated_workspace.mjs";
import { parseOptions, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  notes: 10000,
  folders: 200,
  rounds: 3,
  linksBudget: 2000,
  blockBudget: 50,
  limit: 30_000,
  generator: MAKE_WORKSPACE,
});

// Largest lateness of a 5 ms timer over `ms`, or until `until()` holds; resolves to both figures.
const PROBE = `
  const [action, ms, done] = arguments;
  let worst = 0, last = performance.now();
  const timer = setInterval(() => { const now = performance.now(); worst = Math.max(worst, now - last - 5); last = now; }, 5);
  const start = performance.now();
  const finish = (reached) => { clearInterval(timer); done({ worst, took: performance.now() - start, reached }); };
  if (action === "idle") setTimeout(() => finish(true), ms);
  else {
    performance.clearMarks("plumea:constellation-links-drawn");
    document.querySelector("a[href='/constellations']").click();
    const check = () => {
      if (performance.getEntriesByName("plumea:constellation-links-drawn").length > 0) finish(true);
      else if (performance.now() - start > ms) finish(false);
      else setTimeout(check, 10);
    };
    check();
  }`;

const { app, folder, dirs } = await openGeneratedWorkspace({
  label: "bench-constellations",
  generator: options.generator,
  notes: options.notes,
  folders: options.folders,
});
const rows = [];
try {
  for (let round = 0; round < options.rounds; round++) {
    await app.open("/");
    await app.driver.wait(
      () => app.driver.executeScript(`return performance.getEntriesByName("plumea:notes-painted").length > 0`),
      120_000,
    );
    // The probe gives up after its own limit; the driver waits longer, so the figure is always read.
    await app.driver.manage().setTimeouts({ script: options.limit + 30_000 });
    const open = await app.driver.executeAsyncScript(PROBE, "open", options.limit);
    await app.open("/");
    await app.driver.wait(
      () => app.driver.executeScript(`return performance.getEntriesByName("plumea:notes-painted").length > 0`),
      120_000,
    );
    const idle = await app.driver.executeAsyncScript(PROBE, "idle", Math.max(500, open.took));
    rows.push({ round, open, idle, load: await loadAverage() });
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}

printTable(
  ["round", "click to first content links (ms)", "longest hold (ms)", "floor: idle page's longest hold (ms)", "load average"],
  rows.map((r) => [
    r.round,
    r.open.reached ? r.open.took.toFixed(0) : `not drawn in ${options.limit / 1000} s`,
    r.open.worst.toFixed(0),
    r.idle.worst.toFixed(0),
    r.load,
  ]),
);
const links = Math.max(...rows.map((r) => (r.open.reached ? r.open.took : Infinity)));
const held = Math.max(...rows.map((r) => r.open.worst));
console.log(
  `\nworst of ${rows.length}: first content links ${links.toFixed(0)} ms (budget ${options.linksBudget} ms); ` +
    `main thread held at most ${held.toFixed(0)} ms (budget ${options.blockBudget} ms)`,
);
process.exitCode = links <= options.linksBudget && held <= options.blockBudget ? 0 : 2;
