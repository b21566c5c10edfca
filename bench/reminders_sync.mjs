// `sync_todo_reminders` with 10,000 items (100 lists of 100 tasks, all with a reminder)
// called from the page as the to-do page calls it, against a store already holding their
// records: the call's time, the longest hold of the page's main thread meanwhile (largest
// lateness of a 5 ms timer) beside the idle page's, and the longest hold of the program's
// main thread: seen from the page as the slowest of trivial calls sent back to back while
// the sync runs, beside the same calls' slowest on their own, and as the program itself
// sees it (PLUMEA_MAIN_LOOP_PROBE: the longest its main loop could run nothing else).
// Run through bench/run.sh (it provides the display and the session bus).
import { mkdtemp, realpath, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { startPlumea } from "../web/e2e/desktop/harness.mjs";
import { loadAverage } from "./generated_workspace.mjs";
import { median, parseOptions, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), { rounds: 7, items: 10_000, budget: 16 });

// Runs in the page. `mode` "sync" times a sync with the trivial calls beside it; "alone"
// times the trivial calls and the page's timer over the same span with no sync.
const ROUND = `
  const [mode, count, span, done] = arguments;
  const shell = window.__plumeaShell;
  const items = [];
  for (let list = 0; list < count / 100; list++)
    for (let task = 0; task < 100; task++)
      items.push({
        listId: "list-" + list, listTitle: "List " + list,
        listDate: "2099-" + String(1 + (list % 12)).padStart(2, "0") + "-" + String(1 + (task % 28)).padStart(2, "0"),
        taskId: "task-" + list + "-" + task, taskTitle: "Task " + task + " of list " + list,
        taskTime: String(task % 24).padStart(2, "0") + ":" + String((task * 7) % 60).padStart(2, "0"),
        checked: false, reminderEnabled: true,
      });
  (async () => {
    let pageHold = 0, last = performance.now();
    const timer = setInterval(() => { const now = performance.now(); pageHold = Math.max(pageHold, now - last - 5); last = now; }, 5);
    let slowestTrivial = 0, stop = false;
    const trivial = (async () => {
      while (!stop) {
        const start = performance.now();
        await shell.invoke("shell.app.get_name", {});
        slowestTrivial = Math.max(slowestTrivial, performance.now() - start);
      }
    })();
    const start = performance.now();
    let took = 0;
    if (mode === "sync") {
      const records = await shell.invoke("sync_todo_reminders", { items });
      took = performance.now() - start;
      if (!Array.isArray(records) || records.length !== count) throw new Error("records: " + (records && records.length));
    } else {
      await new Promise((resolve) => setTimeout(resolve, span));
      took = performance.now() - start;
    }
    stop = true;
    await trivial;
    clearInterval(timer);
    done({ took, pageHold, slowestTrivial });
  })().catch((error) => done({ error: String(error) }));`;

const folder = await realpath(await mkdtemp(path.join(os.tmpdir(), "plumea-bench-reminders-")));
const app = await startPlumea({
  label: "bench-reminders-sync",
  pick: folder,
  env: { PLUMEA_MAIN_LOOP_PROBE: "1" },
});

// The longest main-loop hold the program reported since the last look (0 when none was
// over the probe's reporting threshold).
function programHoldSinceLastLook() {
  const held = [...app.logSinceMark().matchAll(/main loop held ([\d.]+) ms/g)].map((match) => Number(match[1]));
  return held.length ? Math.max(...held) : 0;
}
const rows = [];
try {
  await app.invoke("shell.dialog.open", { directory: true });
  const approved = await app.invoke("approve_workspace", { path: folder });
  if (!approved.ok) throw new Error(`approval failed: ${JSON.stringify(approved.error)}`);
  await app.driver.manage().setTimeouts({ script: 120_000 });
  // The first sync fills the store; the rounds sync the same items against it.
  const first = await app.driver.executeAsyncScript(ROUND, "sync", options.items, 0);
  if (first.error) throw new Error(first.error);
  for (let round = 0; round < options.rounds; round++) {
    programHoldSinceLastLook();
    const synced = await app.driver.executeAsyncScript(ROUND, "sync", options.items, 0);
    if (synced.error) throw new Error(synced.error);
    synced.programHold = programHoldSinceLastLook();
    const alone = await app.driver.executeAsyncScript(ROUND, "alone", options.items, Math.max(50, synced.took));
    if (alone.error) throw new Error(alone.error);
    alone.programHold = programHoldSinceLastLook();
    rows.push({ synced, alone, load: await loadAverage() });
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
}

printTable(
  [
    "round",
    "sync (ms)",
    "page hold (ms)",
    "floor: idle page hold (ms)",
    "program main loop hold (ms)",
    "floor: idle program hold (ms)",
    "slowest trivial call beside it (ms)",
    "floor: slowest trivial call alone (ms)",
    "load average",
  ],
  rows.map((r, i) => [
    i,
    r.synced.took.toFixed(1),
    r.synced.pageHold.toFixed(1),
    r.alone.pageHold.toFixed(1),
    r.synced.programHold.toFixed(1),
    r.alone.programHold.toFixed(1),
    r.synced.slowestTrivial.toFixed(1),
    r.alone.slowestTrivial.toFixed(1),
    r.load,
  ]),
);
const pageHold = median(rows.map((r) => r.synced.pageHold));
const programHold = median(rows.map((r) => r.synced.programHold));
const trivialWait = median(rows.map((r) => r.synced.slowestTrivial));
console.log(
  `\n${options.items} items: sync ${median(rows.map((r) => r.synced.took)).toFixed(1)} ms median; ` +
    `page held ${pageHold.toFixed(1)} ms (idle ${median(rows.map((r) => r.alone.pageHold)).toFixed(1)} ms); ` +
    `the program's main loop held ${programHold.toFixed(1)} ms (idle ${median(rows.map((r) => r.alone.programHold)).toFixed(1)} ms; ` +
    `holds under 4 ms are not reported); ` +
    `a trivial call beside it waited ${trivialWait.toFixed(1)} ms at most, behind the sync's message read off the main thread ` +
    `(alone ${median(rows.map((r) => r.alone.slowestTrivial)).toFixed(1)} ms); ` +
    `budget: no hold over ${options.budget} ms — ${pageHold <= options.budget && programHold <= options.budget ? "within budget" : "OVER BUDGET"}`,
);
process.exitCode = pageHold <= options.budget && programHold <= options.budget ? 0 : 2;
