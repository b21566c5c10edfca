// Opening the remembered folder at start-up: its calls run side by side where they can, but
// nothing of the folder is read before the folder is approved, and every failure still tells
// its own text.
import { configure, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { bodiesLoaded, rememberWorkspace, renderStorage } from "@/testing/renderStorage";
import { SidecarFiles } from "./sidecarFiles";

let shell: MemoryShell;
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

const FOLDER = "/home/user/Start";
const settle = () => new Promise((resolve) => setTimeout(resolve, 50));

describe("start-up", () => {
  it("reads nothing of the folder before its approval answered, then asks for the index beside the preparation", async () => {
    rememberWorkspace(shell, FOLDER, { "a.md": "---\ntags: [x]\n---\nbody" });
    const approval = shell.holdNext("approve_workspace");
    const view = renderStorage();
    await settle();
    expect(shell.calls.map((call) => call.name)).toEqual(["approve_workspace"]);

    approval.release();
    await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
    const names = shell.calls.map((call) => call.name);
    const index = names.indexOf("index_workspace_notes");
    expect(index).toBeGreaterThan(0);
    // Asked for before the folder's preparation (its folders, its older files) is done, and
    // only once: the workspace takes the scan already under way.
    expect(names.indexOf("shell.fs.mkdir")).toBeGreaterThan(index);
    expect(names.filter((name) => name === "index_workspace_notes")).toHaveLength(1);
    await bodiesLoaded(view);
    expect(view.notes.notes.map((note) => note.content)).toEqual(["body"]);
  });

  it("looks for older notes and merges the shared lists while the index is still being made", async () => {
    rememberWorkspace(shell, FOLDER, { "a.md": "body" });
    const index = shell.holdNext("index_workspace_notes");
    const refreshes = vi.spyOn(SidecarFiles.prototype, "refreshSharedFiles");
    const view = renderStorage();
    await settle();
    const paths = () => shell.calls.map((call) => String(call.args.path ?? ""));
    expect(paths()).toContain(`${FOLDER}/.plumea/notes-migrated.json`);
    expect(refreshes).toHaveBeenCalledTimes(1);

    index.release();
    await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
    // The load took the refresh already made instead of asking again.
    expect(refreshes).toHaveBeenCalledTimes(1);
    await bodiesLoaded(view);
    expect(view.notes.notes.map((note) => note.content)).toEqual(["body"]);
  });

  it.each([
    [
      "a preparation that fails stops the folder with its text, whatever the scan beside it did",
      (fail: MemoryShell["failures"]) =>
        fail.set("shell.fs.mkdir", (args) =>
          String(args.path).endsWith(".plumea/media") ? "Disk full" : null,
        ),
      (view: ReturnType<typeof renderStorage>) => [
        view.fs.status,
        view.fs.lastError,
        view.notes.notes.length,
      ],
      ["error", "Failed to prepare directory handle", 0],
    ],
    [
      "an index that fails tells that the folder could not be read",
      (fail: MemoryShell["failures"]) =>
        fail.set("index_workspace_notes", () => "Permission denied (os error 13)"),
      (view: ReturnType<typeof renderStorage>) => [view.workspace.scanStatus, view.workspace.lastError],
      ["error", "Unable to read the workspace folder."],
    ],
  ])("%s", async (_name, arrange, shown, expected) => {
    rememberWorkspace(shell, FOLDER, { "a.md": "x" });
    arrange(shell.failures);
    const view = renderStorage();
    await waitFor(() => expect(shown(view)).toEqual(expected));
  });
});
