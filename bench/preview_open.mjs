// Opening large notes in the editor and previewing them: a 1 MB README-like note and a
// 5 MB one made of real READMEs joined. For each: from the click on the note in the list to
// its text in the Edit pane; from the click on Split, and on Preview, to the first rendered
// block on screen; the longest time the page's main thread was held meanwhile (the largest
// lateness of a 5 ms timer), beside the same timer's figure on the idle page; and the web
// process's peak memory while previewing, beside its idle figure before the note opened.
// The folder is chosen through the page, as a user does.
// Run through bench/run.sh (it provides the display and the session bus).
import { readdirSync, readFileSync, statSync } from "node:fs";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { childPids, makeUserDirs, REPO_ROOT, startPlumea } from "../web/e2e/desktop/harness.mjs";
import { loadAverage, REMEMBERED_PATH_KEY } from "./generated_workspace.mjs";
import { bigNote } from "./large_notes.mjs";
import { parseOptions, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  firstPreviewBudget: 1000,
  textBudget: 500,
  holdBudget: 100,
  memoryBudget: 250,
  limit: 120_000,
  bigBytes: 1_000_000,
  hugeBytes: 5_000_000,
});

/** About `bytes` of real Markdown: the READMEs of the page's own dependencies, joined. */
function joinedReadmes(bytes) {
  const parts = [];
  let size = 0;
  const walk = (dir, depth) => {
    if (size >= bytes || depth > 3) return;
    for (const name of readdirSync(dir).sort()) {
      if (size >= bytes) return;
      const full = path.join(dir, name);
      const stat = statSync(full, { throwIfNoEntry: false });
      if (!stat) continue;
      if (stat.isDirectory()) walk(full, depth + 1);
      else if (/^readme\.md$/i.test(name) && stat.size > 2000) {
        const text = readFileSync(full, "utf8");
        parts.push(text);
        size += text.length;
      }
    }
  };
  while (size < bytes) {
    const before = size;
    walk(path.join(REPO_ROOT, "web", "node_modules"), 0);
    if (size === before) break;
  }
  return parts.join("\n\n");
}

// Runs in the page: clicks `selector` (optionally the button of that text), then resolves with
// the time until `ready()` holds and the largest lateness of a 5 ms timer meanwhile.
const PROBE = `
  const [clickSelector, clickText, readyScript, limit, done] = arguments;
  const ready = new Function(readyScript);
  let worst = 0, last = performance.now();
  const timer = setInterval(() => { const now = performance.now(); worst = Math.max(worst, now - last - 5); last = now; }, 5);
  const start = performance.now();
  const target = [...document.querySelectorAll(clickSelector)].find((e) => !clickText || e.textContent.includes(clickText));
  if (!target) { clearInterval(timer); done({ error: "nothing to click: " + clickSelector + " " + clickText }); return; }
  target.click();
  const check = () => {
    let reached = false;
    try { reached = ready(); } catch {}
    if (reached || performance.now() - start > limit) {
      const took = performance.now() - start;
      // A last timer turn, so a hold that ends the wait is counted too.
      setTimeout(() => { clearInterval(timer); done({ took, worst, reached }); }, 20);
    } else setTimeout(check, 5);
  };
  check();`;

const IDLE = `
  const [ms, done] = arguments;
  let worst = 0, last = performance.now();
  const timer = setInterval(() => { const now = performance.now(); worst = Math.max(worst, now - last - 5); last = now; }, 5);
  setTimeout(() => { clearInterval(timer); done({ worst }); }, ms);`;

const TEXT_SHOWN = `return document.querySelector("textarea[aria-label='Note content']")?.value.length > 1000`;
// A rendered block on screen: an element of the preview whose box meets the viewport.
const FIRST_PREVIEW = `
  const frame = document.querySelector(".markdown-content:not([aria-busy])");
  if (!frame) return false;
  for (const child of frame.querySelectorAll("h1, h2, h3, p, li, pre, table")) {
    const box = child.getBoundingClientRect();
    if (box.height > 0 && box.bottom > 0 && box.top < innerHeight && child.textContent.trim() !== "") return true;
  }
  return false;`;

async function webProcessPid(app) {
  const queue = [...(await app.programPids())];
  while (queue.length > 0) {
    const pid = queue.shift();
    const comm = (await readFile(`/proc/${pid}/comm`, "utf8").catch(() => "")).trim();
    if (comm.startsWith("WebKitWebProces")) return pid;
    queue.push(...(await childPids(pid)));
  }
  return null;
}

async function pssMb(pid) {
  const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8").catch(() => "");
  return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0) / 1024;
}

/** Samples the process's PSS every 100 ms until stopped; resolves with the peak. */
function sampleMemory(pid) {
  let peak = 0;
  let stopped = false;
  const loop = (async () => {
    while (!stopped) {
      peak = Math.max(peak, await pssMb(pid));
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return peak;
  })();
  return {
    stop: async () => {
      stopped = true;
      return loop;
    },
  };
}

const notes = [
  { name: "Big", text: bigNote(options.bigBytes) },
  { name: "Huge", text: joinedReadmes(options.hugeBytes) },
];

const folder = await mkdtemp(path.join(os.tmpdir(), "plumea-bench-preview-open-"));
for (const note of notes) await writeFile(path.join(folder, `${note.name}.md`), note.text);
const dirs = await makeUserDirs("bench-preview-open");
const app = await startPlumea({ label: "bench-preview-open", dirs, pick: folder, sessionTimeout: 60_000 });
const rows = [];
try {
  const picked = await app.invoke("shell.dialog.open", { directory: true, multiple: false, recursive: false });
  if (!picked.ok) throw new Error(`the folder dialog answered ${JSON.stringify(picked)}`);
  await app.evaluate((key, remembered) => localStorage.setItem(key, remembered), REMEMBERED_PATH_KEY, picked.value);
  await app.driver.manage().setTimeouts({ script: options.limit + 60_000 });
  for (const note of notes) {
    await app.open("/");
    await app.driver.wait(
      () => app.driver.executeScript(`return performance.getEntriesByName("plumea:notes-painted").length > 0`),
      120_000,
    );
    const webPid = await webProcessPid(app);
    const idle = await app.driver.executeAsyncScript(IDLE, 2000);
    const idleMemory = webPid ? await pssMb(webPid) : 0;
    const row = { note: `${note.name}.md, ${(note.text.length / 1e6).toFixed(2)} MB`, idle: idle.worst, idleMemory };
    // The mode is remembered between notes: start each note in Edit.
    const inList = `[data-note="${note.name}.md"] button`;
    row.edit = await app.driver.executeAsyncScript(PROBE, inList, "", TEXT_SHOWN, options.limit);
    if (!row.edit.reached) {
      // The note opened in another mode: switch to Edit first.
      await app.driver.executeAsyncScript(PROBE, "[aria-label='Editor mode'] button", "Edit", TEXT_SHOWN, options.limit);
    }
    const memory = webPid ? sampleMemory(webPid) : null;
    row.split = await app.driver.executeAsyncScript(
      PROBE, "[aria-label='Editor mode'] button", "Split", FIRST_PREVIEW, options.limit);
    row.preview = await app.driver.executeAsyncScript(
      PROBE, "[aria-label='Editor mode'] button", "Preview", FIRST_PREVIEW, options.limit);
    // Previewing goes on after the first screen: keep sampling a little while.
    await new Promise((resolve) => setTimeout(resolve, 5000));
    row.peakMemory = memory ? await memory.stop() : 0;
    await app.driver.executeAsyncScript(PROBE, "[aria-label='Editor mode'] button", "Edit", TEXT_SHOWN, options.limit);
    row.load = await loadAverage();
    rows.push(row);
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}

const shown = (probe) => (probe.error ? probe.error : probe.reached ? probe.took.toFixed(0) : `not within ${options.limit / 1000} s`);
printTable(
  ["note", "click → text (ms)", "Split → first preview (ms)", "Preview → first preview (ms)", "longest hold (ms)", "floor: idle hold (ms)", "web process peak PSS (MB)", "its idle PSS (MB)", "load average"],
  rows.map((r) => [
    r.note,
    shown(r.edit),
    shown(r.split),
    shown(r.preview),
    Math.max(r.edit.worst ?? 0, r.split.worst ?? 0, r.preview.worst ?? 0).toFixed(0),
    r.idle.toFixed(0),
    r.peakMemory.toFixed(0),
    r.idleMemory.toFixed(0),
    r.load,
  ]),
);
const within = rows.every(
  (r) =>
    r.edit.reached && r.edit.took <= options.textBudget &&
    r.split.reached && r.split.took <= options.firstPreviewBudget &&
    r.preview.reached && r.preview.took <= options.firstPreviewBudget &&
    Math.max(r.split.worst, r.preview.worst) <= options.holdBudget &&
    r.peakMemory - r.idleMemory <= options.memoryBudget,
);
console.log(
  `\nbudgets: text ≤ ${options.textBudget} ms, first preview ≤ ${options.firstPreviewBudget} ms, ` +
    `no hold over ${options.holdBudget} ms, peak ≤ idle + ${options.memoryBudget} MB — ${within ? "within budget" : "OVER BUDGET"}`,
);
process.exitCode = within ? 0 : 2;
