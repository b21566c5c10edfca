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

  it("gives revisions of modification time, size and change time", async () => {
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
