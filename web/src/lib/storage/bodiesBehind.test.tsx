// The list is shown from the index before the notes' bodies are read. Until a body arrives its
// note has no text in the page: nothing may write it, edit it or show it as the note's text, and
// whatever needs the text reads it at once.
import { act, configure, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { bodiesLoaded, rememberWorkspace, renderStorage, type StorageHandles } from "@/testing/renderStorage";
import { bodyPendingText } from "./noteBodies";

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
const folder = "/home/user/Behind";
const FILES = {
  "Plan.md": "---\ntags: [work]\n---\nfirst line\nsecond line\n",
  "Idea.md": "an idea\nwith two lines",
  "Short.md": "one line only",
};

beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

/** The store listed from the index, with the first batch of bodies held back. */
async function listedWithBodiesHeld(): Promise<{ view: StorageHandles; release: () => void }> {
  rememberWorkspace(shell, folder, FILES);
  const { release } = shell.holdNext("open_note_bodies");
  const view = renderStorage();
  await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
  return { view, release };
}

const stored = (view: StorageHandles, path: string) => view.notes.notes.find((note) => note.path === path)!;

it("lists every note before the bodies arrive, counts them on the way, then fills them in", async () => {
  const { view, release } = await listedWithBodiesHeld();
  expect(view.notes.notes.map((note) => [note.path, note.bodyPending ?? false, note.content])).toEqual([
    ["Idea.md", true, ""],
    ["Plan.md", true, ""],
    // A one-line file is whole in its head: it needs no body read.
    ["Short.md", false, "one line only"],
  ]);
  expect(stored(view, "Plan.md").tags.map((tag) => tag.name)).toEqual(["Work"]);
  expect(view.notes.notesLoadProgress.current()).toEqual({ done: 0, total: 2 });
  const listed = view.notes.listedNotes;

  release();
  await bodiesLoaded(view);
  // Texts the list does not show leave what it draws as it was.
  expect(view.notes.listedNotes).toBe(listed);
  expect(stored(view, "Plan.md").content).toBe("first line\nsecond line\n");
  expect(stored(view, "Idea.md").content).toBe("an idea\nwith two lines");
  await waitFor(() => expect(view.notes.notesLoadProgress.current()).toBeNull());
});

it("opens the store's own version of a note the list still holds as it was listed", async () => {
  const { view, release } = await listedWithBodiesHeld();
  const listedRow = view.notes.listedNotes.find((note) => note.path === "Idea.md")!;
  release();
  await bodiesLoaded(view);
  act(() => view.notes.setActiveNote(listedRow));
  expect(view.notes.activeNote).toMatchObject({ path: "Idea.md", content: "an idea\nwith two lines" });
  expect(view.notes.activeNote?.bodyPending).toBeUndefined();
});

it("writes a pin toggled before the body arrived around the body on disk, and keeps it after the batch lands", async () => {
  const { view, release } = await listedWithBodiesHeld();
  await act(async () => {
    expect(await view.notes.togglePin("Plan.md")).toEqual({ ok: true });
  });
  const onDisk = shell.read(`${folder}/Plan.md`)!;
  expect(onDisk).toContain("pinned: true");
  expect(onDisk.endsWith("---\nfirst line\nsecond line\n")).toBe(true);
  expect(stored(view, "Plan.md")).toMatchObject({ isPinned: true, content: "first line\nsecond line\n" });
  expect(stored(view, "Plan.md").bodyPending).toBeUndefined();

  // The held batch was read before the save: it must not bring the old version back.
  release();
  await bodiesLoaded(view);
  expect(stored(view, "Plan.md").isPinned).toBe(true);
  await act(() => view.notes.updateNote("Plan.md", { content: "typed later" }));
  expect(shell.read(`${folder}/Plan.md`)).toContain("typed later");
});

it("refuses new text for a note whose body has not arrived, and leaves the file as it was", async () => {
  const { view, release } = await listedWithBodiesHeld();
  await expect(view.notes.updateNote("Plan.md", { content: "" })).rejects.toThrow(bodyPendingText("Plan.md"));
  expect(shell.read(`${folder}/Plan.md`)).toBe(FILES["Plan.md"]);
  release();
  await bodiesLoaded(view);
});

it("reads a note's body at once when something needs it, and every body for a whole-workspace task", async () => {
  const { view, release } = await listedWithBodiesHeld();
  let opened: Awaited<ReturnType<StorageHandles["notes"]["ensureNoteBody"]>> = null;
  await act(async () => {
    opened = await view.notes.ensureNoteBody("Idea.md");
  });
  expect(opened).toMatchObject({ path: "Idea.md", content: "an idea\nwith two lines" });
  expect(stored(view, "Idea.md").bodyPending).toBeUndefined();

  let all: string[] = [];
  const waiting = view.notes.notesWithBodies().then((notes) => {
    all = notes.map((note) => note.content);
  });
  release();
  await act(() => waiting);
  expect(all).toEqual(["an idea\nwith two lines", "first line\nsecond line\n", "one line only"]);
});

it("reads again on a rescan only the bodies of files that changed", async () => {
  rememberWorkspace(shell, folder, FILES);
  const view = renderStorage();
  await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
  await bodiesLoaded(view);
  shell.writeOutside(`${folder}/Idea.md`, "changed\noutside");
  const reads = () => shell.calls.filter((call) => call.name === "open_note_bodies");
  const before = reads().length;
  await act(() => view.workspace.refresh());
  await waitFor(() => expect(stored(view, "Idea.md").content).toBe("changed\noutside"));
  expect(reads().slice(before).map((call) => call.args.relativePaths)).toEqual([["Idea.md"]]);
  expect(stored(view, "Plan.md").content).toBe("first line\nsecond line\n");
});
