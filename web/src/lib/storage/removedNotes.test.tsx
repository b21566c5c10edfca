import { act, configure, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { rememberWorkspace, renderStorageLoaded, type StorageHandles } from "@/testing/renderStorage";
import { NoteConflictError, NoteRemovedError } from "./errors";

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

async function openApproved(): Promise<StorageHandles> {
  folder = `/home/user/Synced ${++folderCount}`;
  rememberWorkspace(shell, folder, { "Plan.md": planText });
  const view = await renderStorageLoaded();
  await waitFor(() => expect(view.notes.notes.map((note) => note.path)).toContain("Plan.md"));
  return view;
}

describe("a note whose file another device removed", () => {
  it.each([
    ["a text change", { content: "mine" }],
    ["a rename", { title: "Renamed" }],
    ["a pin", { isPinned: true }],
  ])("refuses %s with the removal, writing nothing", async (_name, changes) => {
    const view = await openApproved();
    shell.removeOutside(ws("Plan.md"));
    const saving = act(() => view.notes.updateNote("Plan.md", changes));
    await expect(saving).rejects.toBeInstanceOf(NoteRemovedError);
    await expect(saving).rejects.toThrow("Plan.md was removed outside Plumea since it was opened.");
    expect(shell.tree(folder).filter((name) => name.endsWith(".md"))).toEqual([]);
  });

  it("is written again on request with every front-matter key it had", async () => {
    const view = await openApproved();
    // The editor looks at the file when the note opens.
    expect(await act(() => view.notes.noteRevisionOnDisk("Plan.md"))).toMatch(/^\d+-\d+-\d+$/);
    shell.removeOutside(ws("Plan.md"));
    await act(() => view.notes.updateNote("Plan.md", { content: "kept" }, { recreate: true }));
    expect(shell.read(ws("Plan.md"))).toMatch(/^---\nauthor: Sam\ntags: \[Travel\]\n[^]*---\nkept$/);
  });

  it("is not written over a file that appeared at its place since", async () => {
    const view = await openApproved();
    shell.removeOutside(ws("Plan.md"));
    shell.writeOutside(ws("Plan.md"), "a new plan");
    await expect(
      act(() => view.notes.updateNote("Plan.md", { content: "kept" }, { recreate: true })),
    ).rejects.toBeInstanceOf(NoteConflictError);
    expect(shell.read(ws("Plan.md"))).toBe("a new plan");
  });

  it("can be let go: the list drops it and nothing is written", async () => {
    const view = await openApproved();
    expect(await act(() => view.notes.noteRevisionOnDisk("Plan.md"))).not.toBeNull();
    shell.removeOutside(ws("Plan.md"));
    expect(await act(() => view.notes.noteRevisionOnDisk("Plan.md"))).toBeNull();
    act(() => view.notes.forgetNote("Plan.md"));
    expect(view.notes.notes).toEqual([]);
    expect(shell.read(ws("Plan.md"))).toBeNull();
  });
});

it("the list follows notes another device added, changed and removed when the window comes back", async () => {
  const view = await openApproved();
  shell.writeOutside(ws("Laptop.md"), "from the laptop");
  shell.writeOutside(ws("Plan.md"), "the plan, edited");
  act(() => void window.dispatchEvent(new Event("focus")));
  await waitFor(() =>
    expect(view.notes.notes.map((note) => note.path).sort()).toEqual(["Laptop.md", "Plan.md"]),
  );
  await waitFor(() =>
    expect(view.notes.notes.find((note) => note.path === "Plan.md")?.content).toBe("the plan, edited"),
  );
  shell.removeOutside(ws("Laptop.md"));
  act(() => void window.dispatchEvent(new Event("focus")));
  await waitFor(() => expect(view.notes.notes.map((note) => note.path)).toEqual(["Plan.md"]));
});
