// A generated workspace (make-workspace) opened in a fresh Plumea the way a user opens
// a folder: picked in the folder dialog and remembered by the page, which approves it
// itself on every later load. Nothing is approved behind the page's back, so the page
// never writes its welcome notes into a folder it does not show.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, readFile, realpath } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { childPids, makeUserDirs, REPO_ROOT, startPlumea } from "../web/e2e/desktop/harness.mjs";
import { makeRealShapedWorkspace } from "./real_shaped_workspace.mjs";

// The shared generator beside the checkout (or beside the worktrees) makes the same
// workspace for every benchmark.
export const MAKE_WORKSPACE = [
  path.resolve(REPO_ROOT, "../shared/tools/make-workspace"),
  path.resolve(REPO_ROOT, "../../shared/tools/make-workspace"),
].find((candidate) => existsSync(candidate)) ?? path.resolve(REPO_ROOT, "../shared/tools/make-workspace");

export const REMEMBERED_PATH_KEY = "plumea-workspace-path";

/**
 * A fresh folder: the standard workspace of `notes` notes in `folders` folders, or with
 * `corpus: "real"` the folder shaped like a real documentation corpus.
 */
export async function generateWorkspace({ label, generator, notes, folders, corpus = "standard" }) {
  const folder = await realpath(await mkdtemp(path.join(os.tmpdir(), `plumea-${label}-`)));
  if (corpus === "real") makeRealShapedWorkspace(folder);
  else execFileSync(generator, [folder, `--notes=${notes}`, `--folders=${folders}`], { stdio: "ignore" });
  return folder;
}

export async function openGeneratedWorkspace({ label, generator, notes, folders, corpus }) {
  const folder = await generateWorkspace({ label, generator, notes, folders, corpus });
  return openChosenFolder(label, folder);
}

/** A fresh Plumea with `folder` picked in its dialog and remembered by the page, as a user chooses one. */
export async function openChosenFolder(label, folder) {
  const dirs = await makeUserDirs(label);
  const app = await startPlumea({ label, dirs, pick: folder, sessionTimeout: 60_000 });
  // The pick counts as the user's choice; the page approves the remembered folder at its next load.
  const picked = await app.invoke("shell.dialog.open", { directory: true, multiple: false, recursive: false });
  if (!picked.ok || picked.value !== folder) {
    await app.close();
    throw new Error(`the folder dialog answered ${JSON.stringify(picked)}`);
  }
  await app.evaluate(
    (key, remembered) => localStorage.setItem(key, remembered),
    REMEMBERED_PATH_KEY,
    folder,
  );
  return { app, folder, dirs };
}

/** RSS and PSS (shared pages split between the processes mapping them) of a process tree, in kB. */
export async function treeMemoryKb(pid) {
  const total = { rss: 0, pss: 0 };
  const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8").catch(() => "");
  total.rss += Number(/^Rss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
  total.pss += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
  for (const child of await childPids(pid)) {
    const below = await treeMemoryKb(child);
    total.rss += below.rss;
    total.pss += below.pss;
  }
  return total;
}

/** The memory of everything the driver started for `app` (program, web and network processes), in MB. */
export async function appMemoryMb(app) {
  const sum = { rss: 0, pss: 0 };
  for (const pid of await app.programPids()) {
    const tree = await treeMemoryKb(pid);
    sum.rss += tree.rss;
    sum.pss += tree.pss;
  }
  return { rss: sum.rss / 1024, pss: sum.pss / 1024 };
}

/** The 1-, 5- and 15-minute load averages, as `uptime` prints them. */
export async function loadAverage() {
  return (await readFile("/proc/loadavg", "utf8")).split(" ").slice(0, 3).join(" ");
}
