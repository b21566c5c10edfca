// Opening a large workspace: a generated folder of 10,000 notes (about 2 KB each,
// 200 folders) is approved once, then the page is loaded again and again; the
// figure is the time from the page's navigation start to the note store's
// "plumea:notes-loaded" mark (scan, 16 reads in flight, parsing), read from the
// page's own performance timeline. The first open is left out (cold file cache).
// Run through bench/run.sh (it provides the display and the session bus).
import { rm } from "node:fs/promises";
import { MAKE_WORKSPACE, openGeneratedWorkspace } from "./generated_workspace.mjs";
import { median, parseOptions, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  opens: 6,
  notes: 10000,
  folders: 200,
  budget: 1500,
  generator: MAKE_WORKSPACE,
});

const LOADED = `
  const mark = performance.getEntriesByName("plumea:notes-loaded").at(-1);
  return mark ? { at: mark.startTime, count: mark.detail?.count ?? null } : null;`;

const { app, folder, dirs } = await openGeneratedWorkspace({
  label: "bench-notes-open",
  generator: options.generator,
  notes: options.notes,
  folders: options.folders,
});
const results = [];
try {
  for (let open = 0; open < options.opens; open++) {
    await app.open("/");
    const loaded = await app.driver.wait(
      () => app.driver.executeScript(LOADED),
      120_000,
    );
    results.push({ open, ...loaded });
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}

printTable(
  ["open", "notes", "navigation start to notes loaded (ms)"],
  results.map((r) => [
    r.open === 0 ? "0 (cold)" : r.open,
    r.count,
    r.at.toFixed(0),
  ]),
);
const warm = median(results.slice(1).map((r) => r.at));
console.log(
  `\nopening ${options.notes} notes, median of ${results.length - 1}: ${warm.toFixed(0)} ms ` +
    `(budget ${options.budget} ms) — ${warm <= options.budget ? "within budget" : "OVER BUDGET"}`,
);
process.exitCode = warm <= options.budget ? 0 : 2;
