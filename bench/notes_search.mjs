// Typing in the notes search over a generated workspace of 10,000 notes. Each keystroke is
// an input event on the search field; its time runs from the event to the second frame after
// it, by which the page has drawn the field and run the (deferred) search and list update.
// Run through bench/run.sh (it provides the display and the session bus).
import { execFileSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { makeUserDirs, startPlumea } from "../web/e2e/desktop/harness.mjs";
import { median, parseOptions, percentile, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  rounds: 5,
  notes: 10000,
  folders: 200,
  budget: 16,
  query: "meeting notes",
  generator: "/work/shared/tools/make-workspace",
});

const TYPE_QUERY = async (query) => {
  const field = document.querySelector("input[aria-label='Search notes']");
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const times = [];
  field.focus();
  for (let i = 1; i <= query.length; i++) {
    const start = performance.now();
    setValue.call(field, query.slice(0, i));
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await frame();
    await new Promise((resolve) => setTimeout(resolve, 0));
    await frame();
    times.push(performance.now() - start);
  }
  setValue.call(field, "");
  field.dispatchEvent(new Event("input", { bubbles: true }));
  await frame();
  return times;
};

const folder = await mkdtemp(path.join(os.tmpdir(), "plumea-bench-search-"));
execFileSync(options.generator, [folder, `--notes=${options.notes}`, `--folders=${options.folders}`]);
const dirs = await makeUserDirs("bench-notes-search");
const app = await startPlumea({ label: "bench-notes-search", dirs, pick: folder, sessionTimeout: 60_000 });
const rounds = [];
try {
  const picked = await app.invoke("shell.dialog.open", { directory: true, multiple: false, recursive: false });
  const approved = await app.invoke("approve_workspace", { path: picked.value });
  if (!approved.ok) throw new Error(`approval failed: ${JSON.stringify(approved)}`);
  await app.evaluate((remembered) => localStorage.setItem("plumea-workspace-path", remembered), approved.value.path);
  await app.open("/");
  await app.driver.wait(
    () => app.driver.executeScript(`return performance.getEntriesByName("plumea:notes-loaded").length > 0`),
    120_000,
  );
  for (let round = 0; round < options.rounds; round++) {
    rounds.push(await app.driver.executeAsyncScript(`const done = arguments[1]; (${TYPE_QUERY})(arguments[0]).then(done);`, options.query));
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}

const all = rounds.flat();
printTable(
  ["round", "median per keystroke (ms)", "slowest keystroke (ms)"],
  rounds.map((times, round) => [round, median(times).toFixed(1), Math.max(...times).toFixed(1)]),
);
const typical = median(all);
console.log(
  `\ntyping "${options.query}" over ${options.notes} notes: median ${typical.toFixed(1)} ms, p90 ` +
    `${percentile(all, 90).toFixed(1)} ms per keystroke (budget ${options.budget} ms) — ` +
    `${typical <= options.budget ? "within budget" : "OVER BUDGET"}`,
);
process.exitCode = typical <= options.budget ? 0 : 2;
