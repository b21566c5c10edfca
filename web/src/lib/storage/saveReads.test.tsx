import { act, configure, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { rememberWorkspace, renderStorageLoaded, type StorageHandles } from "@/testing/renderStorage";
import { NoteConflictError, NoteRemovedError } from "./errors";
import { textAtRevision } from "./knownTexts";

let shell: MemoryShell;
let folderCount = 0;
let folder = "";
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

const ws = (path: string) => `${folder}/${path}`;
const planText = "---\nauthor: Sam\ntags: [Travel]\n---\nthe plan";
const noteCommands = (from: number) =>
  shell.calls.slice(from).map((call) => call.name).filter((name) => name.includes("workspace_note"));

async function openApproved(): Promise<StorageHandles> {
  folder = `/home/user/Saves ${++folderCount}`;
  rememberWorkspace(shell, folder, { "Plan.md": planText });
  const view = await renderStorageLoaded();
  await waitFor(() => expect(view.notes.notes.map((note) => note.path)).toContain("Plan.md"));
  return view;
}

describe("saving a note the page already wrote", () => {
  it("writes once, without reading the file again, and keeps its front matter", async () => {
    const view = await openApproved();
    await act(() => view.notes.updateNote("Plan.md", { content: "first" }));
    const before = shell.calls.length;
    await act(() => view.notes.updateNote("Plan.md", { content: "second" }));
    expect(noteCommands(before)).toEqual(["write_workspace_note"]);
    expect(shell.read(ws("Plan.md"))).toMatch(/^---\nauthor: Sam\ntags: \[Travel\]\n[^]*---\nsecond$/);
  });

  it("is refused when the file changed outside since, and what landed stays", async () => {
    const view = await openApproved();
    await act(() => view.notes.updateNote("Plan.md", { content: "first" }));
    shell.writeOutside(ws("Plan.md"), "---\nauthor: Kim\n---\nfrom the laptop");
    await expect(act(() => view.notes.updateNote("Plan.md", { content: "mine" }))).rejects.toBeInstanceOf(
      NoteConflictError,
    );
    expect(shell.read(ws("Plan.md"))).toBe("---\nauthor: Kim\n---\nfrom the laptop");
  });

  it("is refused with the removal when the file went away since, writing nothing", async () => {
    const view = await openApproved();
    await act(() => view.notes.updateNote("Plan.md", { content: "first" }));
    shell.removeOutside(ws("Plan.md"));
    await expect(act(() => view.notes.updateNote("Plan.md", { content: "mine" }))).rejects.toBeInstanceOf(
      NoteRemovedError,
    );
    expect(shell.read(ws("Plan.md"))).toBeNull();
  });

  it("reads the file first on the first save after opening, so keys it has are kept", async () => {
    const view = await openApproved();
    const before = shell.calls.length;
    await act(() => view.notes.updateNote("Plan.md", { content: "first" }));
    expect(noteCommands(before)).toEqual(["read_workspace_note", "write_workspace_note"]);
    expect(shell.read(ws("Plan.md"))).toMatch(/^---\nauthor: Sam\n/);
  });
});

describe("textAtRevision", () => {
  const known = { text: "---\na: 1\n---\nbody", revision: "1-2-3" };
  it.each([
    ["the revision the save is checked against", known, "1-2-3", {}, true],
    ["another revision", known, "1-2-4", {}, false],
    ["a forced write (no revision)", known, null, {}, false],
    ["a re-created file (empty revision)", known, "", {}, false],
    ["nothing known", undefined, "1-2-3", {}, false],
    ["a lossy note", known, "1-2-3", { lossy: true }, false],
    ["a note whose body is still on its way", known, "1-2-3", { bodyPending: true }, false],
  ] as const)("with %s", (_case, given, expected, note, used) => {
    const text = textAtRevision(given, expected, note);
    expect(text === null ? null : text.contents).toBe(used ? known.text : null);
  });
});
