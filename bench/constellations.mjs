// Opening the constellations over the generated 10,000-note workspace: from the click
// on its navigation link to the first content links on screen (the page's
// "plumea:constellation-links-drawn" mark), and the longest time the page's main
// thread was held meanwhile (the largest lateness of a 5 ms timer). The floor is the
// same timer's largest lateness over the same span on the idle notes page.
// Run through bench/run.sh (it provides the display and the session bus).
import { rm } from "node:fs/promises";
import {
  loadAverage,
  MAKE_WORKSPACE,
  openGeneratedWorkspace,
} from "./generated_workspace.mjs";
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

const painted = (app) =>
  app.driver.wait(
    () =>
      app.driver.executeScript(
        `return performance.getEntriesByName("plumea:notes-painted").length > 0`,
      ),
    120_000,
  );
const bodiesIn = () =>
  `return performance.getEntriesByName("plumea:note-bodies-loaded").length > 0`;

// How each round reaches the click on the map's link.
const WAYS = {
  // The page reloaded and every body read: the map has computed nothing yet.
  "page reloaded": async (app) => {
    await app.open("/");
    await painted(app);
    await app.driver.wait(() => app.driver.executeScript(bodiesIn()), 120_000);
  },
  // Clicked as soon as the list is painted, while the bodies are still being read behind it.
  "bodies still arriving": async (app) => {
    await app.open("/");
    await painted(app);
  },
  // Back to the notes through the page's own link, then the map again: nothing reloaded.
  "opened again": async (app) => {
    await app.driver.executeScript(
      `document.querySelector("a[href='/']").click()`,
    );
    await app.driver.wait(
      () => app.driver.executeScript(`return location.pathname === "/"`),
      30_000,
    );
  },
};
const ORDER = [
  "page reloaded",
  "opened again",
  "bodies still arriving",
  "opened again",
];

const { app, folder, dirs } = await openGeneratedWorkspace({
  label: "bench-constellations",
  generator: options.generator,
  notes: options.notes,
  folders: options.folders,
});
const rows = [];
try {
  for (let round = 0; round < options.rounds; round++) {
    for (const way of ORDER) {
      await WAYS[way](app);
      const arriving = !(await app.driver.executeScript(bodiesIn()));
      // The probe gives up after its own limit; the driver waits longer, so the figure is always read.
      await app.driver.manage().setTimeouts({ script: options.limit + 30_000 });
      const open = await app.driver
        .executeAsyncScript(PROBE, "open", options.limit)
        .catch((error) => ({
          reached: false,
          worst: NaN,
          took: options.limit,
          error: String(error),
        }));
      const load = await loadAverage();
      // The floor: the idle notes page over as long a span, in the same state of the page.
      await app.open("/");
      await painted(app);
      await app.driver.wait(
        () => app.driver.executeScript(bodiesIn()),
        120_000,
      );
      const idle = await app.driver.executeAsyncScript(
        PROBE,
        "idle",
        Math.max(500, open.took),
      );
      rows.push({ round, way, arriving, open, idle, load });
      // The idle page was a reload: "opened again" must follow an opened map.
      if (ORDER[ORDER.indexOf(way) + 1] === "opened again") {
        await app.driver.executeScript(
          `document.querySelector("a[href='/constellations']").click()`,
        );
        await app.driver
          .wait(
            () =>
              app.driver.executeScript(
                `return performance.getEntriesByName("plumea:constellation-links-drawn").length > 0`,
              ),
            options.limit,
          )
          .catch(() => {});
      }
    }
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}

printTable(
  [
    "round",
    "how the map was opened",
    "bodies arriving at click",
    "click to first content links (ms)",
    "longest hold (ms)",
    "floor: idle page's longest hold (ms)",
    "load average",
  ],
  rows.map((r) => [
    r.round,
    r.way,
    r.arriving ? "yes" : "no",
    r.open.reached
      ? r.open.took.toFixed(0)
      : `not drawn in ${options.limit / 1000} s${r.open.error ? " (probe failed)" : ""}`,
    Number.isNaN(r.open.worst) ? "-" : r.open.worst.toFixed(0),
    r.idle.worst.toFixed(0),
    r.load,
  ]),
);
const links = Math.max(
  ...rows.map((r) => (r.open.reached ? r.open.took : Infinity)),
);
const over = Math.max(
  ...rows.map((r) =>
    Number.isNaN(r.open.worst) ? Infinity : r.open.worst - r.idle.worst,
  ),
);
console.log(
  `\nworst of ${rows.length}: first content links ${links.toFixed(0)} ms (budget ${options.linksBudget} ms); ` +
    `main thread held at most ${over.toFixed(0)} ms over the idle page's own longest (budget ${options.blockBudget} ms)`,
);
process.exitCode =
  links <= options.linksBudget && over <= options.blockBudget ? 0 : 2;
