// A generated workspace (make-workspace) approved in a fresh Plumea and remembered by
// the page, so every later page load opens it as a user's folder would.
import { execFileSync } from "node:child_process";
import { mkdtemp } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { makeUserDirs, REPO_ROOT, startPlumea } from "../web/e2e/desktop/harness.mjs";

// The shared generator beside the checkout makes the same workspace for every benchmark.
export const MAKE_WORKSPACE = path.resolve(REPO_ROOT, "../shared/tools/make-workspace");

export async function openGeneratedWorkspace({ label, generator, notes, folders }) {
  const folder = await mkdtemp(path.join(os.tmpdir(), `plumea-${label}-`));
  execFileSync(generator, [folder, `--notes=${notes}`, `--folders=${folders}`]);
  const dirs = await makeUserDirs(label);
  const app = await startPlumea({ label, dirs, pick: folder, sessionTimeout: 60_000 });
  const picked = await app.invoke("shell.dialog.open", { directory: true, multiple: false, recursive: false });
  const approved = await app.invoke("approve_workspace", { path: picked.value });
  if (!approved.ok) {
    await app.close();
    throw new Error(`approval failed: ${JSON.stringify(approved)}`);
  }
  await app.evaluate((remembered) => localStorage.setItem("plumea-workspace-path", remembered), approved.value.path);
  return { app, folder, dirs };
}
