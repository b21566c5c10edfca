import { beforeEach, describe, expect, it } from "vitest";
import { MemoryShell } from "./memoryShell";

// The in-memory shell must follow the native note-write contract, or page tests pass
// against behaviour the real program does not have.
describe("MemoryShell note writes", () => {
  let shell: MemoryShell;
  const write = (contents: string, expectedRevision: string | null) =>
    shell.invoke("write_workspace_note", { relativePath: "n.md", contents, expectedRevision }) as Promise<{
      revision: string;
    }>;

  beforeEach(async () => {
    shell = new MemoryShell();
    shell.mkdirs("/ws");
    await shell.invoke("approve_workspace", { path: "/ws" });
  });

  it("gives revisions of modification time, size and file identity", async () => {
    const { revision } = await write("four", null);
    expect(revision).toMatch(/^\d+-4-\d+$/);
  });

  it("refuses a save over a file replaced with the same size and modification time", async () => {
    const { revision } = await write("mine", null);
    shell.replaceKeepingModificationTime("/ws/n.md", "them");
    expect((await shell.invoke("workspace_note_revision", { relativePath: "n.md" })) as string).not.toBe(
      revision,
    );
    await expect(write("mine again", revision)).rejects.toBe(
      "n.md changed outside Plumea since it was opened.",
    );
    expect(shell.read("/ws/n.md")).toBe("them");
  });

  it("refuses a save with a revision to a note removed since, writing nothing", async () => {
    const { revision } = await write("x", null);
    shell.removeOutside("/ws/n.md");
    await expect(write("y", revision)).rejects.toBe("n.md was removed outside Plumea since it was opened.");
    expect(shell.read("/ws/n.md")).toBeNull();
    // An empty revision means "a new note": it is created.
    await expect(write("z", "")).resolves.toMatchObject({ path: "n.md" });
  });
});

// The same table as the native data-file write's refusals (tests/workspace/data_files_test.cpp).
describe("MemoryShell data-file writes", () => {
  let shell: MemoryShell;
  const write = (relativePath: string, expectedRevision: string | null, root = "/ws") =>
    shell.invoke("write_workspace_file", { root, relativePath, contents: "mine", expectedRevision });

  beforeEach(async () => {
    shell = new MemoryShell();
    shell.mkdirs("/ws/folder.json");
    shell.mkdirs("/left");
    await shell.invoke("approve_workspace", { path: "/ws" });
    shell.writeOutside("/ws/.plumea/todos.json", "theirs");
  });

  it("reads the text with the revision a write then checks", async () => {
    const read = (await shell.invoke("read_workspace_file", {
      root: "/ws",
      relativePath: ".plumea/todos.json",
    })) as { text: string; revision: string };
    expect(read.text).toBe("theirs");
    await expect(write(".plumea/todos.json", read.revision)).resolves.toMatchObject({
      path: ".plumea/todos.json",
    });
    expect(shell.read("/ws/.plumea/todos.json")).toBe("mine");
    expect(shell.tree("/ws/.plumea/backups")).toEqual([]);
    expect(
      await shell.invoke("read_workspace_file", { root: "/ws", relativePath: "data/notes/tags.json" }),
    ).toBeNull();
  });

  it.each([
    ["the root", "", null, "The workspace root cannot be changed from inside Plumea."],
    [
      "the backups",
      ".plumea/backups/todos.json",
      null,
      ".plumea holds Plumea's own files and cannot be changed here.",
    ],
    ["a note", "plan.md", null, "Plumea keeps its data only in files named *.json."],
    ["a folder", "folder.json", null, "/ws/folder.json is a folder."],
    [
      "a stale revision",
      ".plumea/todos.json",
      "1-6-1",
      ".plumea/todos.json changed outside Plumea since it was opened.",
    ],
    [
      "a file that must not exist",
      ".plumea/todos.json",
      "",
      ".plumea/todos.json changed outside Plumea since it was opened.",
    ],
    [
      "a file removed since",
      "data/notes/tags.json",
      "1-2-3",
      "data/notes/tags.json was removed outside Plumea since it was opened.",
    ],
  ])("refuses %s and writes nothing", async (_name, relativePath, expected, refusal) => {
    const before = shell.tree("/ws");
    await expect(write(relativePath, expected)).rejects.toBe(refusal);
    expect(shell.tree("/ws")).toEqual(before);
    expect(shell.read("/ws/.plumea/todos.json")).toBe("theirs");
  });

  it("reaches a folder approved before, and no other", async () => {
    await expect(write(".plumea/todos.json", null, "/left")).rejects.toBe(
      "/left was not opened as the workspace folder in this run of Plumea.",
    );
    expect(shell.read("/left/.plumea/todos.json")).toBeNull();

    // A save still queued for the folder the page has left lands there, not in the open one.
    await shell.invoke("approve_workspace", { path: "/left" });
    await shell.invoke("approve_workspace", { path: "/ws" });
    await write(".plumea/todos.json", null, "/left");
    expect(shell.read("/left/.plumea/todos.json")).toBe("mine");
    expect(shell.read("/ws/.plumea/todos.json")).toBe("theirs");
  });
});

describe("MemoryShell note moves and deletes", () => {
  let shell: MemoryShell;
  const revisionOf = (relativePath: string) =>
    shell.invoke("workspace_note_revision", { relativePath }) as Promise<string | null>;
  const move = (fromPath: string, toPath: string, expectedRevision: string | null) =>
    shell.invoke("move_workspace_note", { fromPath, toPath, expectedRevision });
  const remove = (relativePath: string, expectedRevision: string | null) =>
    shell.invoke("delete_workspace_note", { relativePath, expectedRevision });

  beforeEach(async () => {
    shell = new MemoryShell();
    shell.mkdirs("/ws");
    await shell.invoke("approve_workspace", { path: "/ws" });
    shell.writeOutside("/ws/a.md", "a");
  });

  it("moves a note into a new folder, keeping its revision", async () => {
    const revision = await revisionOf("a.md");
    await expect(move("a.md", "x/y/b.md", revision)).resolves.toEqual({ path: "x/y/b.md", revision });
    expect(shell.read("/ws/a.md")).toBeNull();
    expect(shell.read("/ws/x/y/b.md")).toBe("a");
  });

  it.each([
    [
      "a changed file",
      () => shell.writeOutside("/ws/a.md", "changed"),
      "a.md changed outside Plumea since it was opened.",
    ],
    [
      "a touched file",
      () => shell.touchOutside("/ws/a.md"),
      "a.md changed outside Plumea since it was opened.",
    ],
    [
      "a removed file",
      () => shell.removeOutside("/ws/a.md"),
      "a.md was removed outside Plumea since it was opened.",
    ],
    ["a taken label", () => shell.writeOutside("/ws/b.md", "b"), "b.md already exists."],
  ])("refuses to move %s, moving nothing", async (_name, change, message) => {
    const revision = await revisionOf("a.md");
    change();
    const before = shell.tree("/ws");
    await expect(move("a.md", "b.md", revision)).rejects.toBe(message);
    expect(shell.tree("/ws")).toEqual(before);
  });

  it("refuses a target that is not Markdown", async () => {
    await expect(move("a.md", "a.txt", null)).rejects.toBe("Plumea only writes Markdown files.");
  });

  it("deletes only the version seen; a gone note is success", async () => {
    const revision = await revisionOf("a.md");
    shell.writeOutside("/ws/a.md", "newer");
    await expect(remove("a.md", revision)).rejects.toBe("a.md changed outside Plumea since it was opened.");
    expect(shell.read("/ws/a.md")).toBe("newer");
    await remove("a.md", await revisionOf("a.md"));
    expect(shell.read("/ws/a.md")).toBeNull();
    await expect(remove("a.md", "1-1-1")).resolves.toBeNull();
  });
});
