// Start to first paint of the page, warm: the program is started several times on
// the same per-user folders; the first (cold) start is left out of the figures.
// Also reports the resident memory of the whole program (all its processes) once
// the page has painted, with no workspace open.
// Run through bench/run.sh (it provides the display and the session bus).
//
// The clock starts when WebKitWebDriver is asked for the session (it launches the
// program at once) and stops at the page's first contentful paint, read from the
// page's own performance timeline (epoch-based, like Date.now()).
//
// Floor, measured in the same run: after each start of the program, a bare WebKitGTK web
// view showing a one-line page (build-bench/bin/bare_webview), from its process start to
// its first contentful paint.
import { execFileSync } from "node:child_process";
import { readFile, rm } from "node:fs/promises";
import { makeUserDirs, startPlumea } from "../web/e2e/desktop/harness.mjs";
import { appMemoryMb, loadAverage } from "./generated_workspace.mjs";
import { median, parseOptions, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  starts: 6,
  // Over the bare web view's own start to paint, and its own PSS, measured in the same run.
  paintOverBare: 150,
  memoryOverBare: 60,
  // Memory is read this long after the paint, once the start-up work behind it is done.
  settle: 2000,
  bare: "build-bench/bin/bare_webview",
});

const PAINT = `
  const paint = performance.getEntriesByType("paint");
  const first = paint.find((entry) => entry.name === "first-contentful-paint") ?? paint[0];
  const nav = performance.getEntriesByType("navigation")[0];
  return {
    origin: performance.timeOrigin,
    paint: first ? first.startTime : null,
    paintName: first ? first.name : null,
    domContentLoaded: nav ? nav.domContentLoadedEventEnd : null,
    rendered: (document.getElementById("root") ?? document.body)?.childElementCount > 0,
  };`;

const CLOCK_TICKS = Number(
  execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim(),
);

// When `pid` started, in epoch milliseconds (kernel ticks since boot, 10 ms steps).
async function processStartEpochMs(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const startTicks = Number(fields[19]);
  const uptimeSeconds = Number(
    (await readFile("/proc/uptime", "utf8")).split(" ")[0],
  );
  return Date.now() - (uptimeSeconds - startTicks / CLOCK_TICKS) * 1000;
}

// Program start to first contentful paint of the bare web view.
async function bareProgramToPaint(start) {
  const bare = await startPlumea({
    label: `bench-first-paint-bare-${start}`,
    binary: options.bare,
    browserName: "bare-webview",
    waitForPage: false,
  });
  try {
    const timing = await bare.driver.wait(async () => {
      const value = await bare.driver.executeScript(PAINT);
      return value.paint !== null && value.rendered ? value : null;
    }, 20_000);
    const [pid] = await bare.programPids();
    const toPaint = timing.origin + timing.paint - (await processStartEpochMs(pid));
    await new Promise((resolve) => setTimeout(resolve, options.settle));
    return { toPaint, pageToPaint: timing.paint, memory: await appMemoryMb(bare) };
  } finally {
    await bare.close();
  }
}

const dirs = await makeUserDirs("bench-first-paint");
const results = [];
for (let start = 0; start < options.starts; start++) {
  const requested = Date.now();
  const app = await startPlumea({ label: `bench-first-paint-${start}`, dirs });
  try {
    const timing = await app.driver.wait(async () => {
      const value = await app.driver.executeScript(PAINT);
      return value.paint !== null && value.rendered ? value : null;
    }, 20_000);
    const [programPid] = await app.programPids();
    const programStart = await processStartEpochMs(programPid);
    await new Promise((resolve) => setTimeout(resolve, options.settle));
    const memory = await appMemoryMb(app);
    results.push({
      start,
      toNavigation: timing.origin - requested,
      toPaint: timing.origin + timing.paint - requested,
      programToPaint: timing.origin + timing.paint - programStart,
      // The page's own share: from its navigation to the paint, and to DOMContentLoaded.
      pageToPaint: timing.paint,
      pageToDomContentLoaded: timing.domContentLoaded,
      paintName: timing.paintName,
      rssMb: memory.rss,
      pssMb: memory.pss,
    });
  } finally {
    await app.close();
  }
  const bare = await bareProgramToPaint(start);
  Object.assign(results.at(-1), {
    bareToPaint: bare.toPaint,
    barePageToPaint: bare.pageToPaint,
    barePssMb: bare.memory.pss,
  });
}

await rm(dirs.root, { recursive: true, force: true });

printTable(
  [
    "start",
    "to navigation (ms)",
    "to first paint (ms)",
    "program start to first paint (ms)",
    "floor: bare web view, start to first paint (ms)",
    "page: navigation to DOMContentLoaded (ms)",
    "page: navigation to first paint (ms)",
    "floor: bare web view, navigation to first paint (ms)",
    "paint entry",
    "RSS sum (MB)",
    "PSS sum (MB)",
    "floor: bare web view PSS (MB)",
  ],
  results.map((r) => [
    r.start === 0 ? "0 (cold)" : r.start,
    r.toNavigation.toFixed(0),
    r.toPaint.toFixed(0),
    r.programToPaint.toFixed(0),
    r.bareToPaint.toFixed(0),
    r.pageToDomContentLoaded?.toFixed(0) ?? "-",
    r.pageToPaint.toFixed(0),
    r.barePageToPaint.toFixed(0),
    r.paintName,
    r.rssMb.toFixed(0),
    r.pssMb.toFixed(0),
    r.barePssMb.toFixed(0),
  ]),
);
const warm = results.slice(1);
const warmPaint = median(warm.map((r) => r.toPaint));
const warmProgramPaint = median(warm.map((r) => r.programToPaint));
const warmBarePaint = median(warm.map((r) => r.bareToPaint));
const paintBudget = warmBarePaint + options.paintOverBare;
const pss = median(warm.map((r) => r.pssMb));
const barePss = median(warm.map((r) => r.barePssMb));
const memoryBudget = barePss + options.memoryOverBare;
console.log(
  `\nwarm, median of ${warm.length}: session request to first paint ${warmPaint.toFixed(0)} ms; ` +
    `program start to first paint ${warmProgramPaint.toFixed(0)} ms (budget ${paintBudget.toFixed(0)} ms, the floor + ${options.paintOverBare}); ` +
    `floor, a bare web view: ${warmBarePaint.toFixed(0)} ms`,
);
console.log(
  `the page's share, warm median: navigation to first paint ${median(warm.map((r) => r.pageToPaint)).toFixed(0)} ms; ` +
    `floor, a bare web view: ${median(warm.map((r) => r.barePageToPaint)).toFixed(0)} ms`,
);
console.log(
  `memory ${options.settle} ms after first paint, no workspace (program, web and network processes), median: ` +
    `RSS sum ${median(warm.map((r) => r.rssMb)).toFixed(0)} MB, PSS sum ${pss.toFixed(0)} MB ` +
    `(budget ${memoryBudget.toFixed(0)} MB, the floor + ${options.memoryOverBare}); floor, a bare web view: PSS ${barePss.toFixed(0)} MB`,
);
const met = warmProgramPaint <= paintBudget && pss <= memoryBudget;
console.log(met ? "all within budget" : "OVER BUDGET");
process.exitCode = met ? 0 : 2;
console.log(`load average at the end: ${await loadAverage()}`);
