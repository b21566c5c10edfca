// A note save through the bridge (write_workspace_note from the page: guard, revision
// check, backup, temporary file, fsync, rename, folder sync) against a bare write +
// fsync + rename of the same bytes into the same folder, measured in the same run.
// Then the save as the editor makes it: a note open in the editor, one character typed, the
// Save button pressed, timed from the click to "Saved" shown, and (where the page makes it)
// the save's own span from its start to its reply ("plumea:note-saved"), beside the same floor.
// Run through bench/run.sh (it provides the display and the session bus).
import {
  closeSync,
  fsyncSync,
  openSync,
  readFileSync,
  renameSync,
  writeSync,
} from "node:fs";
import { mkdtemp, realpath, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { startPlumea } from "../web/e2e/desktop/harness.mjs";
import { REMEMBERED_PATH_KEY } from "./generated_workspace.mjs";
import { median, parseOptions, percentile, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  rounds: 15,
  saves: 100,
  kb: 2,
  budget: 1.5,
  editorSaves: 40,
});

const folder = await realpath(
  await mkdtemp(path.join(os.tmpdir(), "plumea-bench-save-")),
);
const contents =
  "# Plan\n\n" +
  "lorem ipsum dolor sit amet ".repeat(Math.ceil((options.kb * 1024) / 27));

// Runs in the page: `saves` sequential saves of one note, each with the revision the
// previous save replied, as the editor does. Mean ms per save.
const SAVES = `
  const [contents, saves, done] = arguments;
  (async () => {
    let revision = null;
    const start = performance.now();
    for (let i = 0; i < saves; i++) {
      const reply = await window.__plumeaShell.invoke("write_workspace_note",
        { relativePath: "bench/plan.md", contents, expectedRevision: revision });
      revision = reply.revision;
    }
    done((performance.now() - start) / saves);
  })().catch((error) => done({ error: String(error) }));`;

// The bridge's own share: the same number of sequential calls of a trivial command.
const ROUND_TRIPS = `
  const [calls, done] = arguments;
  (async () => {
    const start = performance.now();
    for (let i = 0; i < calls; i++) await window.__plumeaShell.invoke("shell.app.get_name", {});
    done((performance.now() - start) / calls);
  })().catch((error) => done({ error: String(error) }));`;

// Runs in the page with the note open in the editor: each round types one character at the
// end of the text and presses Save, then waits for the page's own measure of that save.
const EDITOR_SAVES = `
  const [saves, done] = arguments;
  const area = document.querySelector("textarea[aria-label='Note content']");
  const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
  const saveButton = () => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Save");
  const status = () => document.querySelector("[data-save-status]")?.getAttribute("data-save-status");
  const measures = () => performance.getEntriesByName("plumea:note-saved");
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (holds) => {
    const start = performance.now();
    while (!holds()) {
      if (performance.now() - start > 10000) throw new Error("the editor did not get there: " + status());
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
  };
  (async () => {
    const page = [], shown = [];
    for (let i = 0; i < saves; i++) {
      const before = measures().length;
      setValue.call(area, area.value + (i % 10));
      area.dispatchEvent(new Event("input", { bubbles: true }));
      await until(() => status() !== "saved" && saveButton() && !saveButton().disabled);
      const start = performance.now();
      saveButton().click();
      await until(() => status() === "saved");
      shown.push(performance.now() - start);
      // The page's own measure, where it makes one.
      if (measures().length > before) page.push(measures().at(-1).duration);
      await sleep(30);
    }
    done({ page, shown });
  })().catch((error) => done({ error: String(error) }));`;

async function editorSaves() {
  await app.evaluate((key, remembered) => localStorage.setItem(key, remembered), REMEMBERED_PATH_KEY, folder);
  await app.open(`/note/${encodeURIComponent("bench/plan.md")}`);
  await app.driver.wait(
    () => app.driver.executeScript(`return document.querySelector("textarea[aria-label='Note content']")?.value.length > 0`),
    60_000,
  );
  await app.driver.manage().setTimeouts({ script: 300_000 });
  const spans = await app.driver.executeAsyncScript(EDITOR_SAVES, options.editorSaves);
  if (spans.error) throw new Error(spans.error);
  // The first save after opening reads the file first; the ones after it are the steady state.
  return { page: spans.page.slice(1), shown: spans.shown.slice(1) };
}

// The native half alone (bench/note_save/note_save_native.cpp), beside its own floor.
function nativeSaves() {
  const out = execFileSync(
    "build-bench/bin/note_save_native",
    [folder, String(options.rounds), String(options.saves), String(options.kb)],
    { encoding: "utf8" },
  );
  const rows = out.trim().split("\n").map((line) => line.split(" ").map(Number));
  return { save: rows.map((r) => r[0]), floor: rows.map((r) => r[1]) };
}

// The same bytes the bare way, in node's synchronous calls (one system call each);
// with `syncFolder` the folder is synced after the rename as well, as a note save does.
function bareSaves(saves, syncFolder = false) {
  const target = path.join(folder, "bench", "bare.md");
  const start = performance.now();
  for (let i = 0; i < saves; i++) {
    const temp = `${target}.${i}.tmp`;
    const fd = openSync(temp, "wx", 0o644);
    writeSync(fd, contents);
    fsyncSync(fd);
    closeSync(fd);
    renameSync(temp, target);
    if (syncFolder) {
      const dir = openSync(path.dirname(target), "r");
      fsyncSync(dir);
      closeSync(dir);
    }
  }
  return (performance.now() - start) / saves;
}

const app = await startPlumea({ label: "bench-save", pick: folder });
try {
  await app.invoke("shell.dialog.open", { directory: true });
  const approved = await app.invoke("approve_workspace", { path: folder });
  if (!approved.ok)
    throw new Error(`approval failed: ${JSON.stringify(approved.error)}`);
  await app.invoke("create_workspace_directory", { relativePath: "bench" });

  const bridge = [];
  const roundTrips = [];
  const bare = [];
  const bareSynced = [];
  for (let round = 0; round < options.rounds; round++) {
    const value = await app.driver.executeAsyncScript(
      SAVES,
      contents,
      options.saves,
    );
    if (typeof value !== "number") throw new Error(JSON.stringify(value));
    bridge.push(value);
    const trip = await app.driver.executeAsyncScript(ROUND_TRIPS, options.saves);
    if (typeof trip !== "number") throw new Error(JSON.stringify(trip));
    roundTrips.push(trip);
    bare.push(bareSaves(options.saves));
    bareSynced.push(bareSaves(options.saves, true));
  }
  if (readFileSync(path.join(folder, "bench/plan.md"), "utf8") !== contents)
    throw new Error("the note is wrong");

  const editor = await editorSaves();
  const editorFloor = bareSaves(options.saves, true);
  const native = nativeSaves();
  const baseline = median(bare);
  const floor = median(bareSynced);
  const row = (subject, values) => [
    subject,
    median(values).toFixed(3),
    percentile(values, 0.9).toFixed(3),
    (median(values) / baseline).toFixed(2),
    (median(values) / floor).toFixed(2),
  ];
  printTable(
    ["subject", "median ms/save", "p90 of rounds", "× bare", "× floor"],
    [
      row("bare write+fsync+rename", bare),
      row("bare + folder sync (floor)", bareSynced),
      row("note save via bridge", bridge),
      row("note save from the editor: click to \"Saved\" shown", editor.shown),
      ...(editor.page.length > 0 ? [row("  the save's own span, timed by the page", editor.page)] : []),
      row("  of which a trivial call's round trip", roundTrips),
      row("note save, native half alone", native.save),
      row("  its own floor, same rounds", native.floor),
    ],
  );
  const nativeRatio = median(native.save) / median(native.floor);
  console.log(
    `\nnative half: ${nativeRatio.toFixed(2)}× its own floor; the bridge's round trip is ` +
      `${(median(roundTrips) / floor).toFixed(2)}× the floor by itself`,
  );
  console.log(
    `the editor's save: click to "Saved" ${median(editor.shown).toFixed(1)} ms median over ${editor.shown.length} saves` +
      (editor.page.length > 0 ? `, the save's own span ${median(editor.page).toFixed(1)} ms` : "") +
      ` (a floor read right after them: ${editorFloor.toFixed(3)} ms)`,
  );
  const ratio = median(bridge) / floor;
  console.log(
    `\n${options.rounds} rounds × ${options.saves} saves of ${contents.length} bytes in ${folder}; ` +
      `load average ${os.loadavg().map((n) => n.toFixed(2)).join(" ")}; ` +
      `budget: within ${options.budget}× of the floor (the bare way with the folder synced, as a note save does) — ` +
      `${ratio <= options.budget ? "within budget" : "OVER BUDGET"}`,
  );
  process.exitCode = ratio <= options.budget ? 0 : 2;
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
}
