// Opening a large workspace: a generated folder of 10,000 notes (about 2 KB each, 200
// folders) is picked in the folder dialog and remembered by the page, then the page is
// loaded again and again. Each open is timed from the page's navigation start to the
// list drawn (the "plumea:notes-painted" mark, a frame after the store's
// "plumea:notes-loaded"); the store's own mark is printed beside it. The first open is
// left out (cold file cache and first approval).
//
// Floors, measured in the same run: before every open, a bare C++ walk + stat + read of
// the same folder (build-bench/bin/walk_read_floor); after the last open, the memory of
// the program with its web and network processes beside a bare WebKitGTK web view
// showing a one-line page (build-bench/bin/bare_webview).
// Run through bench/run.sh (it provides the display and the session bus).
import { execFileSync } from "node:child_process";
import { rm } from "node:fs/promises";
import { startPlumea } from "../web/e2e/desktop/harness.mjs";
import { appMemoryMb, loadAverage, MAKE_WORKSPACE, openGeneratedWorkspace } from "./generated_workspace.mjs";
import { median, parseOptions, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  opens: 6,
  notes: 10000,
  folders: 200,
  budget: 600,
  ratio: 4,
  // Over the bare web view's own PSS, measured in the same run.
  memoryOverBare: 100,
  // Over the idle page's own longest hold of the main thread.
  blockOverIdle: 50,
  generator: MAKE_WORKSPACE,
  // "real": the folder shaped like a real documentation corpus instead of the standard one.
  corpus: "standard",
  floor: "build-bench/bin/walk_read_floor",
  bare: "build-bench/bin/bare_webview",
});

const MARKS = `
  const at = (name) => performance.getEntriesByName(name).at(-1);
  const loaded = at("plumea:notes-loaded");
  const painted = at("plumea:notes-painted");
  const bodies = at("plumea:note-bodies-loaded");
  return loaded && painted && bodies && painted.startTime >= loaded.startTime
    ? { loaded: loaded.startTime, painted: painted.startTime, bodies: bodies.startTime, count: loaded.detail?.count ?? null }
    : null;`;

// The largest lateness of a 5 ms timer: how long the main thread was held at most. "open"
// runs from just after the navigation answered until every body is in (the page's own work on
// the index, the list's first drawing and the bodies arriving); "idle" for 3 s on the loaded page.
const PROBE = `
  const [action, limit, done] = arguments;
  let worst = 0, last = performance.now();
  const timer = setInterval(() => { const now = performance.now(); worst = Math.max(worst, now - last - 5); last = now; }, 5);
  const start = performance.now();
  const finish = (reached) => { clearInterval(timer); done({ worst, reached }); };
  if (action === "idle") setTimeout(() => finish(true), 3000);
  else {
    const check = () => {
      if (performance.getEntriesByName("plumea:note-bodies-loaded").length > 0) setTimeout(() => finish(true), 200);
      else if (performance.now() - start > limit) finish(false);
      else setTimeout(check, 20);
    };
    check();
  }`;

function floorMs(folder) {
  const [ms, files] = execFileSync(options.floor, [folder], { encoding: "utf8" }).trim().split(" ");
  return { ms: Number(ms), files: Number(files) };
}

const { app, folder, dirs } = await openGeneratedWorkspace({
  label: "bench-notes-open",
  generator: options.generator,
  notes: options.notes,
  folders: options.folders,
  corpus: options.corpus,
});
const results = [];
let memory = null;
let bareMemory = null;
const loadBefore = await loadAverage();
try {
  for (let open = 0; open < options.opens; open++) {
    const floor = floorMs(folder);
    await app.open("/");
    await app.driver.manage().setTimeouts({ script: 150_000 });
    const block = await app.driver.executeAsyncScript(PROBE, "open", 120_000);
    const marks = await app.driver.wait(() => app.driver.executeScript(MARKS), 120_000);
    const idle = await app.driver.executeAsyncScript(PROBE, "idle", 0);
    results.push({ open, floor, ...marks, block: block.worst, idle: idle.worst, load: await loadAverage() });
  }
  // Let the load's garbage go before measuring what stays.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  memory = await appMemoryMb(app);
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}
const bare = await startPlumea({ label: "bench-notes-open-bare", binary: options.bare, browserName: "bare-webview", waitForPage: false });
try {
  await bare.driver.wait(() => bare.driver.executeScript("return document.readyState === 'complete'"), 20_000);
  await new Promise((resolve) => setTimeout(resolve, 2000));
  bareMemory = await appMemoryMb(bare);
} finally {
  await bare.close();
}

printTable(
  [
    "open",
    "notes",
    "to notes listed (ms)",
    "to list painted (ms)",
    "to every body in (ms)",
    "floor: C++ walk+stat+read (ms)",
    "ratio",
    "longest hold (ms)",
    "idle page's longest (ms)",
    "load average",
  ],
  results.map((r) => [
    r.open === 0 ? "0 (cold)" : r.open,
    r.count,
    r.loaded.toFixed(0),
    r.painted.toFixed(0),
    r.bodies.toFixed(0),
    r.floor.ms.toFixed(1),
    (r.painted / r.floor.ms).toFixed(1),
    r.block.toFixed(0),
    r.idle.toFixed(0),
    r.load,
  ]),
);
const warm = results.slice(1);
const painted = median(warm.map((r) => r.painted));
const floor = median(warm.map((r) => r.floor.ms));
const ratio = median(warm.map((r) => r.painted / r.floor.ms));
const spread = Math.max(...warm.map((r) => r.painted)) / Math.min(...warm.map((r) => r.painted)) - 1;
const counted = warm.every((r) => r.count === results[0].floor.files);
const block = Math.max(...warm.map((r) => r.block));
const idleBlock = Math.max(...warm.map((r) => r.idle));
console.log(`\nload average before: ${loadBefore}; after: ${results.at(-1).load}`);
console.log(
  `opening ${options.notes} notes, median of ${warm.length}: list painted ${painted.toFixed(0)} ms ` +
    `(budget ${options.budget} ms); floor ${floor.toFixed(1)} ms; ratio ${ratio.toFixed(1)}× (budget ${options.ratio}×)`,
);
console.log(
  `successive opens: slowest ${(spread * 100).toFixed(0)}% over the fastest (budget 15%); ` +
    `notes listed ${counted ? "match" : "DO NOT match"} the floor's ${results[0].floor.files} files`,
);
console.log(
  `longest hold of the main thread during the warm opens: ${block.toFixed(0)} ms; ` +
    `floor, the idle page's own longest: ${idleBlock.toFixed(0)} ms (budget: floor + ${options.blockOverIdle} ms)`,
);
const memoryBudget = bareMemory.pss + options.memoryOverBare;
console.log(
  `memory with every note and body loaded (program, web and network processes): PSS ${memory.pss.toFixed(0)} MB, ` +
    `RSS ${memory.rss.toFixed(0)} MB (budget ${memoryBudget.toFixed(0)} MB PSS, the floor + ${options.memoryOverBare}); ` +
    `floor, a bare web view: PSS ${bareMemory.pss.toFixed(0)} MB, RSS ${bareMemory.rss.toFixed(0)} MB`,
);
const met =
  painted <= options.budget &&
  ratio <= options.ratio &&
  spread <= 0.15 &&
  counted &&
  block <= idleBlock + options.blockOverIdle &&
  memory.pss <= memoryBudget;
console.log(met ? "all within budget" : "OVER BUDGET");
process.exitCode = met ? 0 : 2;
