// Reloads read the folder while the user goes on saving, renaming and moving. A reload never
// rolls back a write that completed after it began, and the open note follows a folder the page
// renamed or moved before its next save, whether or not the reload that follows has ended.
import { act, configure, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { bodiesLoaded, rememberWorkspace, renderStorageLoaded, type StorageHandles } from "@/testing/renderStorage";

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
let folder = "";
let count = 0;
const at = (label: string) => `${folder}/${label}`;
const body = (label: string) => shell.read(at(label))?.replace(/^---\n[\s\S]*?\n---\n/, "") ?? null;

beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

async function open(files: Record<string, string>): Promise<StorageHandles> {
  folder = `/home/user/Races ${++count}`;
  rememberWorkspace(shell, folder, files);
  return renderStorageLoaded();
}

const called = (name: string) => shell.calls.filter((call) => call.name === name).length;

/** Starts a reload whose `held` command has run but not answered yet; resolves to its release. */
async function reloadHeldAt(view: StorageHandles, held: string): Promise<() => Promise<void>> {
  // A reload reads only the bodies of files that changed since the page read them.
  if (held === "open_note_bodies") shell.writeOutside(at("Idea.md"), "idea,\nchanged outside");
  const before = called(held);
  const { release } = shell.holdNext(held);
  let reload: Promise<unknown> = Promise.resolve();
  act(() => {
    reload = view.workspace.refresh();
  });
  await waitFor(() => expect(called(held)).toBeGreaterThan(before));
  return async () => {
    release();
    await act(async () => {
      await reload;
    });
    await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
    // The load that follows the index has read every body it will read.
    await bodiesLoaded(view);
  };
}

describe("a reload that read the folder before a write completed", () => {
  // The index lists the folder first, then the bodies that changed are read behind the list: a
  // write may land while either is out.
  const points = ["index_workspace_notes", "open_note_bodies"];
  const writes: [string, (view: StorageHandles) => Promise<unknown>, Record<string, string | null>][] = [
    ["a save", (view) => view.notes.updateNote("Plan.md", { content: "saved" }), { "Plan.md": "saved" }],
    [
      "a rename",
      (view) => view.notes.updateNote("Plan.md", { title: "Plan B", content: "renamed" }),
      { "Plan B.md": "renamed", "Plan.md": null },
    ],
    ["a new note", (view) => view.notes.addNote({ title: "Fresh", content: "new" }), { "Fresh.md": "new" }],
    ["a removal", (view) => view.notes.deleteNote("Plan.md"), { "Plan.md": null }],
    [
      "a move",
      (view) => view.notes.moveNote("Plan.md", "Work"),
      { "Work/Plan.md": "plan", "Plan.md": null },
    ],
  ];
  const cases = points.flatMap((point) =>
    writes.map(([name, write, expected]) => [name, point, write, expected] as const),
  );

  it.each(cases)("keeps %s that completed while %s answered late", async (_, point, write, expected) => {
    const view = await open({ "Plan.md": "plan", "Idea.md": "idea", "Work/Old.md": "old" });
    const finish = await reloadHeldAt(view, point);
    await act(() => write(view));
    await finish();

    const listed = new Map(view.notes.notes.map((note) => [note.path, note]));
    for (const [label, text] of Object.entries(expected)) {
      expect(body(label)).toBe(text);
      if (text === null) expect(listed.has(label), `${label} is listed again`).toBe(false);
      else {
        expect(listed.get(label)?.content).toBe(text);
        // The store's revision is the file's, so the next save of that note meets no false conflict.
        await act(() => view.notes.updateNote(label, { content: `${text}, again` }));
        expect(body(label)).toBe(`${text}, again`);
      }
    }
    expect(view.notes.noteFailures).toEqual([]);
    expect([...listed.keys()].sort()).toEqual(
      shell
        .tree(folder)
        .filter((name) => name.endsWith(".md") && !name.startsWith("."))
        .sort(),
    );
  });
});

describe("a folder the page renamed or moved", () => {
  const actions: [string, (view: StorageHandles) => Promise<string>, string][] = [
    ["renamed", (view) => view.workspace.renameEntry("Work", "Projects"), "Projects"],
    ["moved", (view) => view.workspace.moveEntry("Work", "Archive"), "Archive/Work"],
  ];

  it.each(actions)("takes the open note along when %s, before the reload ends", async (_, action, place) => {
    const view = await open({ "Work/a.md": "first", "Archive/keep.md": "keep" });
    const note = view.notes.notes.find((candidate) => candidate.path === "Work/a.md")!;
    act(() => view.notes.setActiveNote(note));
    const { release } = shell.holdNext("index_workspace_notes");
    let done: Promise<string> = Promise.resolve("");
    act(() => {
      done = action(view);
    });
    await waitFor(() => expect(view.notes.activeNote?.path).toBe(`${place}/a.md`));

    // The editor still holds the old id: its save lands in the new place.
    await act(() => view.notes.updateNote(note.id, { content: "typed right after" }));
    expect(shell.isDirectory(at("Work"))).toBe(false);
    expect(body(`${place}/a.md`)).toBe("typed right after");
    expect(view.notes.activeNote).toMatchObject({ path: `${place}/a.md`, content: "typed right after" });

    release();
    await act(async () => {
      await done;
    });
    await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
    expect(view.notes.notes.map((candidate) => candidate.path).sort()).toEqual(
      ["Archive/keep.md", `${place}/a.md`].sort(),
    );
    expect(view.notes.notes.find((candidate) => candidate.path === `${place}/a.md`)?.content).toBe(
      "typed right after",
    );
    expect(shell.isDirectory(at("Work"))).toBe(false);
  });

  it("lets a save already under way finish before the folder changes", async () => {
    const view = await open({ "Work/a.md": "first" });
    // The save reads the file's front matter before it writes; the rename comes in between.
    const { release } = shell.holdNext("read_workspace_note");
    let saving: Promise<unknown> = Promise.resolve();
    act(() => {
      saving = view.notes.updateNote("Work/a.md", { content: "on its way" });
    });
    await waitFor(() => expect(called("read_workspace_note")).toBe(1));
    let renaming: Promise<string> = Promise.resolve("");
    act(() => {
      renaming = view.workspace.renameEntry("Work", "Projects");
    });
    release();
    await act(async () => {
      await saving;
      await renaming;
    });
    expect(body("Projects/a.md")).toBe("on its way");
    expect(shell.isDirectory(at("Work"))).toBe(false);
  });
});
