import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { isNoteConflictError, NoteConflictError } from "./errors";
import {
  deleteNoteFile,
  readNoteWithRevision,
  saveNoteAt,
  writeNewNoteFile,
  writeNoteFile,
} from "./noteFiles";
import { appStorageRoot, type DesktopRoot } from "./types";

let shell: MemoryShell;
const root: DesktopRoot = { kind: "desktop", name: "ws", path: "/ws", source: "workspace" };

async function approve(options?: { caseInsensitive?: boolean }) {
  shell = installMemoryShell(options);
  shell.mkdirs("/ws");
  await shell.invoke("approve_workspace", { path: "/ws" });
}

beforeEach(() => approve());
afterEach(() => removeShell());

describe("writeNoteFile", () => {
  it("turns the native conflict text into NoteConflictError for the caller's label", async () => {
    const first = await writeNoteFile(root, "a.md", "one", null);
    shell.writeOutside("/ws/a.md", "outside");
    const error = await writeNoteFile(root, "a.md", "two", first.revision).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(NoteConflictError);
    expect(error).toMatchObject({
      name: "NoteConflictError",
      path: "a.md",
      message: "a.md changed outside Plumea since it was opened.",
    });
    expect(shell.read("/ws/a.md")).toBe("outside");
  });

  it("keeps the native text of other failures", async () => {
    await expect(writeNoteFile(root, "a.txt", "x", null)).rejects.toThrow(
      "Plumea only writes Markdown files.",
    );
    await shell.invoke("forget_workspace", {});
    await expect(writeNoteFile(appStorageRoot(), "a.md", "x", null)).rejects.toThrow(
      "No workspace folder has been chosen yet.",
    );
  });

  it("reads text and revision together; the revision changes with every write", async () => {
    const written = await writeNoteFile(root, "d/a.md", "hello", null);
    expect(written.revision).toMatch(/^\d+-5-\d+$/);
    expect(await readNoteWithRevision(root, "d/a.md")).toEqual({
      contents: "hello",
      revision: written.revision,
    });
    expect((await writeNoteFile(root, "d/a.md", "hello", written.revision)).revision).not.toBe(
      written.revision,
    );
  });
});

describe("writeNewNoteFile", () => {
  it("never writes over a file that appeared since the scan: it takes the next free name", async () => {
    shell.writeOutside("/ws/Plan.md", "someone else's");
    const written = await writeNewNoteFile(root, "Plan.md", "mine", () => "Plan 2.md");
    expect(written.path).toBe("Plan 2.md");
    expect(shell.read("/ws/Plan.md")).toBe("someone else's");
  });

  it("fails without a way to pick another name", async () => {
    shell.writeOutside("/ws/Plan.md", "x");
    await expect(writeNewNoteFile(root, "Plan.md", "mine")).rejects.toSatisfy(isNoteConflictError);
  });
});

describe("saveNoteAt", () => {
  it("checks the old file's revision before moving", async () => {
    const { revision } = await writeNoteFile(root, "old.md", "v1", null);
    shell.writeOutside("/ws/old.md", "changed");
    await expect(saveNoteAt(root, "old.md", "new.md", "v2", revision)).rejects.toMatchObject({
      path: "old.md",
    });
    expect(shell.tree("/ws").filter((name) => name.endsWith(".md"))).toEqual(["old.md"]);
  });

  it("writes the new file and removes the old one", async () => {
    const { revision } = await writeNoteFile(root, "old.md", "v1", null);
    const saved = await saveNoteAt(root, "old.md", "sub/new.md", "v2", revision);
    expect(saved.path).toBe("sub/new.md");
    expect(shell.read("/ws/old.md")).toBeNull();
    expect(shell.read("/ws/sub/new.md")).toBe("v2");
  });

  it("refuses to move a note whose file was removed since it was read, and writes nothing", async () => {
    await expect(saveNoteAt(root, "gone.md", "new.md", "v", "1-1-1")).rejects.toThrow(
      "gone.md was removed outside Plumea since it was opened.",
    );
    expect(shell.read("/ws/new.md")).toBeNull();
    // Kept on request: the note is written again under its new name.
    const saved = await saveNoteAt(root, "gone.md", "new.md", "v", "");
    expect(saved.path).toBe("new.md");
  });

  it("keeps an edit another device writes to the old file between the save and the move: nothing is removed", async () => {
    const { revision } = await writeNoteFile(root, "old.md", "v1", null);
    // The other device writes right after the page's save at the old label, before the move.
    shell.failures.set("move_workspace_note", () => {
      shell.writeOutside("/ws/old.md", "the other device's edit");
      return null;
    });
    const error = await saveNoteAt(root, "old.md", "new.md", "v2", revision).catch((e: unknown) => e);
    expect(isNoteConflictError(error)).toBe(true);
    expect(shell.read("/ws/old.md")).toBe("the other device's edit");
    expect(shell.read("/ws/new.md")).toBeNull();
  });

  it("moves in one step that keeps the revision the save replied, taking the next label when one is taken", async () => {
    const { revision } = await writeNoteFile(root, "old.md", "v1", null);
    shell.writeOutside("/ws/new.md", "another note");
    const saved = await saveNoteAt(root, "old.md", "new.md", "v2", revision, () => "new 2.md");
    expect(saved.path).toBe("new 2.md");
    expect(shell.read("/ws/new.md")).toBe("another note");
    expect(shell.read("/ws/new 2.md")).toBe("v2");
    expect(saved.revision).toBe((await readNoteWithRevision(root, "new 2.md")).revision);
    expect(shell.calls.filter((call) => call.name === "shell.fs.remove")).toEqual([]);
  });

  it.each([false, true])(
    "renames a note by letter case only without losing it (case-insensitive: %s)",
    async (caseInsensitive) => {
      await approve({ caseInsensitive });
      const { revision } = await writeNoteFile(root, "plan.md", "v1", null);
      const saved = await saveNoteAt(root, "plan.md", "Plan.md", "v2", revision);
      expect(saved.path).toBe("Plan.md");
      expect(shell.tree("/ws").filter((name) => name.endsWith(".md"))).toEqual(["Plan.md"]);
      expect(shell.read("/ws/Plan.md")).toBe("v2");
    },
  );
});

it("never replaces another file that differs only in letter case; the note takes the next free name", async () => {
  const { revision } = await writeNoteFile(root, "plan.md", "mine", null);
  shell.writeOutside("/ws/Plan.md", "someone else's");
  const saved = await saveNoteAt(root, "plan.md", "Plan.md", "mine, renamed", revision, () => "Plan 2.md");
  expect(saved.path).toBe("Plan 2.md");
  expect(shell.read("/ws/Plan.md")).toBe("someone else's");
  expect(shell.read("/ws/Plan 2.md")).toBe("mine, renamed");
  expect(shell.read("/ws/plan.md")).toBeNull();
});

describe("deleteNoteFile", () => {
  it("removes one Markdown file and refuses folders and odd labels", async () => {
    shell.writeOutside("/ws/notes.md/inner.md", "x");
    shell.writeOutside("/ws/a.md", "x");
    await deleteNoteFile(root, "a.md", null);
    expect(shell.read("/ws/a.md")).toBeNull();
    await expect(deleteNoteFile(root, "notes.md", null)).rejects.toBeTruthy();
    expect(shell.read("/ws/notes.md/inner.md")).toBe("x");
    for (const label of ["", "dir", "../x.md", "a/./b.md"])
      await expect(deleteNoteFile(root, label, null)).rejects.toThrow();
  });

  it("removes only the version the page saw; a newer one stays and the delete fails as a conflict", async () => {
    const { revision } = await writeNoteFile(root, "a.md", "seen", null);
    shell.writeOutside("/ws/a.md", "written elsewhere");
    const error = await deleteNoteFile(root, "a.md", revision).catch((e: unknown) => e);
    expect(isNoteConflictError(error)).toBe(true);
    expect(shell.read("/ws/a.md")).toBe("written elsewhere");
    await deleteNoteFile(root, "gone.md", "1-1-1");
  });
});
