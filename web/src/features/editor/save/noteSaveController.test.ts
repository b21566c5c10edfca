import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  NoteConflictError,
  NoteRemovedError,
  type Note,
  type NoteChanges,
  type NoteInput,
  type UpdateOptions,
} from "@/lib/storage";
import {
  NoteSaveController,
  RESULT_WAIT_MS,
  type SaveControllerInputs,
  type SaveSnapshot,
} from "./noteSaveController";

/** A disk of note files with revisions, and a store over it that checks them like the real one. */
function fakeWorkspace() {
  let clock = 0;
  const disk = new Map<string, { content: string; revision: string; isPinned: boolean }>();
  const store = new Map<string, Note>();
  const makeNote = (path: string): Note => {
    const file = disk.get(path)!;
    return {
      id: path,
      path,
      revision: file.revision,
      title: path.replace(/\.md$/, ""),
      content: file.content,
      createdAt: "2026-01-01T00:00:00.000Z",
      updatedAt: "2026-01-01T00:00:00.000Z",
      tags: [],
      isPinned: file.isPinned,
      isStarred: false,
    };
  };
  const write = (path: string, content: string, isPinned = false) => {
    disk.set(path, { content, revision: `r${++clock}`, isPinned });
  };
  const backups: string[] = [];
  const updateNote = vi.fn(async (id: string, changes: NoteChanges, options: UpdateOptions = {}) => {
    const note = store.get(id);
    if (!note) return null;
    const onDisk = disk.get(note.path);
    if (!onDisk && !options.force && !options.recreate) throw new NoteRemovedError(note.path);
    if (options.recreate && onDisk) throw new NoteConflictError(note.path);
    const expected = options.force || options.recreate ? null : (options.expectedRevision ?? note.revision);
    if (expected !== null && onDisk?.revision !== expected) throw new NoteConflictError(note.path);
    const path = changes.title && changes.title !== note.title ? `${changes.title}.md` : note.path;
    if (path !== note.path) disk.delete(note.path);
    write(path, changes.content ?? note.content, changes.isPinned ?? note.isPinned);
    const saved = { ...makeNote(path), title: changes.title ?? note.title };
    store.delete(id);
    store.set(saved.id, saved);
    return saved;
  });
  const addNote = vi.fn(async (input: NoteInput) => {
    const path = `${input.title}.md`;
    write(path, input.content ?? "");
    const note = makeNote(path);
    store.set(path, note);
    return note;
  });
  const reloadNote = vi.fn(async (id: string) => {
    const note = makeNote(id);
    store.set(id, note);
    return note;
  });
  /** What a rescan does: every note is read again, revisions included. */
  const rescan = () => {
    for (const path of disk.keys()) store.set(path, makeNote(path));
  };
  const open = (path: string, content: string) => {
    write(path, content);
    const note = makeNote(path);
    store.set(path, note);
    return note;
  };
  return { disk, store, updateNote, addNote, reloadNote, rescan, open, write, backups };
}

function setup(note: Note | undefined, options: { autoSave?: boolean } = {}) {
  const workspace = fakeWorkspace();
  let sameRoot = true;
  const deps = {
    addNote: workspace.addNote,
    updateNote: workspace.updateNote,
    reloadNote: workspace.reloadNote,
    noteRevisionOnDisk: vi.fn(async (id: string) =>
      workspace.store.has(id) ? (workspace.disk.get(id)?.revision ?? null) : undefined,
    ),
    forgetNote: vi.fn((id: string) => void workspace.store.delete(id)),
    onSave: vi.fn(),
    replaceWithDiskNote: vi.fn(),
    adoptExternalIdentity: vi.fn(),
    adoptExternalMarks: vi.fn(),
    toast: vi.fn(),
    backUpBeforeOverwrite: vi.fn(async (target: Note) => {
      workspace.backups.push(`${target.path}: ${workspace.disk.get(target.path)?.content}`);
    }),
    isSameRoot: () => sameRoot,
  };
  const snapshotOf = (text: string, title = note?.title ?? ""): SaveSnapshot => ({
    title,
    content: text,
    tags: NO_TAGS,
    isPinned: note?.isPinned ?? false,
    isStarred: false,
  });
  let inputs: SaveControllerInputs = {
    note,
    isNew: !note,
    directory: "",
    autoSave: options.autoSave ?? true,
    snapshot: snapshotOf(note?.content ?? ""),
  };
  const controller = new NoteSaveController(inputs, deps);
  const render = (changes: Partial<SaveControllerInputs>) => {
    inputs = { ...inputs, ...changes };
    controller.update(inputs);
  };
  /** The user types: the editor resumes the controller, then renders with the new text. */
  const type = (text: string) => {
    controller.resumeAfterEdit();
    render({ snapshot: { ...inputs.snapshot, content: text } });
  };
  /** The host shows the note the store now holds (as the notes page does with the active note). */
  const showStoreNote = (id: string) => {
    const shown = workspace.store.get(id);
    render({ note: shown });
  };
  return {
    workspace,
    deps,
    controller,
    render,
    type,
    showStoreNote,
    leaveRoot: () => (sameRoot = false),
    inputs: () => inputs,
  };
}

const NO_TAGS: never[] = [];

/** An editor on an existing note of the fake workspace. */
function openNote(path: string, content: string, options: { autoSave?: boolean } = {}) {
  const t = setup(undefined, options);
  const note = t.workspace.open(path, content);
  t.render({ note, isNew: false, snapshot: { ...t.inputs().snapshot, title: note.title, content } });
  return t;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

async function settle(ms = 0) {
  await vi.advanceTimersByTimeAsync(ms);
}

describe("NoteSaveController autosave", () => {
  it("saves 1.5 s after the last keystroke, then shows the note as saved", async () => {
    const t = openNote("Plan.md", "one");
    t.type("one two");
    await settle(1000);
    t.type("one two three");
    await settle(1499);
    expect(t.workspace.updateNote).not.toHaveBeenCalled();
    expect(t.controller.getView().status).toBe("unsaved");
    await settle(1);
    expect(t.workspace.updateNote).toHaveBeenCalledTimes(1);
    expect(t.workspace.updateNote.mock.calls[0][1]).toMatchObject({
      content: "one two three",
      title: "Plan",
    });
    t.showStoreNote("Plan.md");
    await settle();
    expect(t.controller.getView().status).toBe("saved");
    expect(t.deps.onSave).toHaveBeenCalledTimes(1);
  });

  it("saves text typed during a save right after it, and only the newest", async () => {
    const t = setup(undefined);
    t.render({ snapshot: { ...t.inputs().snapshot, title: "Idea" } });
    await settle(1500);
    expect(t.workspace.addNote).toHaveBeenCalledTimes(1);
    t.type("a");
    t.type("ab");
    // The editor shows the new note: the waiting text goes next, with no new delay.
    t.showStoreNote("Idea.md");
    await settle();
    expect(t.workspace.updateNote).toHaveBeenCalledTimes(1);
    expect(t.workspace.updateNote.mock.calls[0][1].content).toBe("ab");
  });

  it.each([
    ["autosave off", (t: ReturnType<typeof openNote>) => t.render({ autoSave: false })],
    ["the text typed back to the file's", (t: ReturnType<typeof openNote>) => t.type("x")],
  ])("writes nothing with %s", async (_name, change) => {
    const t = openNote("A.md", "x");
    t.type("changed");
    change(t);
    await settle(5000);
    expect(t.workspace.updateNote).not.toHaveBeenCalled();
  });
});

describe("NoteSaveController and the discard question", () => {
  it("Discard changes drops the waiting autosave: the closing editor writes nothing", async () => {
    const t = openNote("Plan.md", "one");
    t.type("one, thrown away");
    await settle(500);
    t.controller.discard();
    t.controller.dispose();
    await settle(5000);
    expect(t.workspace.updateNote).not.toHaveBeenCalled();
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("one");
  });

  it("while the question waits autosave holds; Keep editing lets it write", async () => {
    const t = openNote("Plan.md", "one");
    t.type("one, kept");
    t.controller.holdForQuestion(true);
    await settle(5000);
    expect(t.workspace.updateNote).not.toHaveBeenCalled();
    t.controller.holdForQuestion(false);
    await settle(1500);
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("one, kept");
  });

  it("a closing editor nobody discarded still writes what waits", async () => {
    const t = openNote("Plan.md", "one");
    t.type("one, written on the way out");
    await settle(500);
    t.controller.dispose();
    await settle();
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("one, written on the way out");
  });
});

describe("NoteSaveController conflicts", () => {
  const openedNote = () => ({ t: openNote("Plan.md", "mine") });

  it("catches an outside edit even after a rescan refreshed the store's revision", async () => {
    const { t } = openedNote();
    t.workspace.write("Plan.md", "theirs");
    t.workspace.rescan();
    t.type("mine, edited");
    await settle(1500);
    expect(t.workspace.updateNote.mock.calls[0][2]).toMatchObject({ expectedRevision: "r1" });
    expect(t.controller.getView()).toMatchObject({
      status: "conflict",
      hasConflict: true,
      conflictPath: "Plan.md",
    });
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("theirs");
  });

  it("after Cancel the conflict stays: nothing autosaves, and Save asks again instead of writing", async () => {
    const { t } = openedNote();
    t.workspace.write("Plan.md", "theirs");
    t.type("mine 2");
    await settle(1500);
    t.controller.cancelConflict();
    expect(t.controller.getView()).toMatchObject({ status: "conflict", hasConflict: false });
    t.type("mine 3");
    await settle(5000);
    await t.controller.saveNow();
    await settle(5000);
    expect(t.workspace.updateNote).toHaveBeenCalledTimes(1);
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("theirs");
    expect(t.controller.getView()).toMatchObject({ status: "conflict", hasConflict: true });
  });

  it("Keep my version after a rename from the list while the question waited writes to the new name", async () => {
    const { t } = openedNote();
    t.workspace.write("Plan.md", "theirs");
    t.type("mine, edited");
    await settle(1500);
    t.controller.cancelConflict();
    // The list's Rename dialog: "Use the file on disk" reads the note, then the rename goes through.
    await t.workspace.reloadNote("Plan.md");
    await t.workspace.updateNote("Plan.md", { title: "Plan renamed" });
    t.showStoreNote("Plan renamed.md");
    expect(t.deps.adoptExternalIdentity).toHaveBeenLastCalledWith(
      expect.objectContaining({ title: "Plan renamed", path: "Plan renamed.md" }),
    );
    t.render({ snapshot: { ...t.inputs().snapshot, title: "Plan renamed" } });
    const kept = t.controller.keepMine();
    await settle();
    t.showStoreNote("Plan renamed.md");
    await kept;
    expect([...t.workspace.disk.keys()]).toEqual(["Plan renamed.md"]);
    expect(t.workspace.disk.get("Plan renamed.md")?.content).toBe("mine, edited");
  });

  it("Keep my version backs up the file on disk and overwrites it", async () => {
    const { t } = openedNote();
    t.workspace.write("Plan.md", "theirs");
    t.type("mine 2");
    await settle(1500);
    const kept = t.controller.keepMine();
    await settle();
    t.showStoreNote("Plan.md");
    await kept;
    expect(t.workspace.backups).toEqual(["Plan.md: theirs"]);
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("mine 2");
    // Checked against the version the question showed, so a newer one is asked about again.
    expect(t.workspace.updateNote.mock.calls[1][2]).toMatchObject({ expectedRevision: "r2" });
    expect(t.deps.toast).toHaveBeenLastCalledWith({
      title: "Your version was kept",
      description: "Written to Plan.md. The previous file is in .plumea/backups.",
    });
    expect(t.controller.getView().hasConflict).toBe(false);
  });

  it("Use the file on disk puts the disk version into the editor and saves against it", async () => {
    const { t } = openedNote();
    t.workspace.write("Plan.md", "theirs");
    t.type("mine 2");
    await settle(1500);
    await t.controller.useTheirs();
    expect(t.deps.replaceWithDiskNote).toHaveBeenCalledWith(expect.objectContaining({ content: "theirs" }));
    expect(t.deps.toast).toHaveBeenLastCalledWith({ title: "Reloaded from disk" });
    t.showStoreNote("Plan.md");
    t.type("theirs, then mine");
    await settle(1500);
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("theirs, then mine");
  });
});

describe("NoteSaveController and what the disk holds", () => {
  const openedNote = () => ({ t: openNote("Plan.md", "mine") });
  it("a touch (same text, new revision) under edits is saved without a question", async () => {
    const { t } = openedNote();
    t.type("mine 2");
    t.workspace.write("Plan.md", "mine");
    await settle(1500 + RESULT_WAIT_MS);
    expect(t.controller.getView().status).toBe("saved");
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("mine 2");
  });

  it("a star from the list landing while a save waits raises no conflict and is kept", async () => {
    const { t } = openedNote();
    t.type("mine 2");
    t.workspace.write("Plan.md", "mine", true);
    await settle(1500 + RESULT_WAIT_MS);
    expect(t.controller.getView().status).toBe("saved");
    expect(t.workspace.disk.get("Plan.md")).toMatchObject({ content: "mine 2", isPinned: true });
  });

  it("a rescan that finds a new text under edits asks at once and keeps the base", async () => {
    const { t } = openedNote();
    t.type("mine 2");
    t.workspace.write("Plan.md", "theirs");
    t.workspace.rescan();
    t.showStoreNote("Plan.md");
    expect(t.controller.getView()).toMatchObject({ status: "conflict", hasConflict: true });
    t.controller.cancelConflict();
    await t.controller.saveNow();
    expect(t.workspace.updateNote).not.toHaveBeenCalled();
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("theirs");
  });
});

describe("NoteSaveController and the note input", () => {
  it("takes over a pin set from the list, so the next save keeps it", async () => {
    const t = openNote("Plan.md", "text");
    await t.workspace.updateNote("Plan.md", { isPinned: true });
    t.showStoreNote("Plan.md");
    expect(t.deps.adoptExternalMarks).toHaveBeenCalledWith(expect.objectContaining({ isPinned: true }));
    // The editor flips its own flag from that call; the next save carries it and meets no conflict.
    t.render({ snapshot: { ...t.inputs().snapshot, isPinned: true } });
    t.type("text 2");
    await settle(1500);
    expect(t.controller.getView().status).not.toBe("conflict");
    expect(t.workspace.disk.get("Plan.md")).toMatchObject({ content: "text 2", isPinned: true });
  });

  it("never stalls later saves when the host does not show the renamed note", async () => {
    const t = openNote("Plan.md", "text");
    t.controller.resumeAfterEdit();
    t.render({ snapshot: { ...t.inputs().snapshot, title: "Renamed" } });
    await settle(1500);
    expect(t.workspace.store.has("Renamed.md")).toBe(true);
    t.type("more text");
    await settle(RESULT_WAIT_MS);
    await settle(1500);
    expect(t.workspace.updateNote).toHaveBeenCalledTimes(2);
    expect(t.workspace.updateNote.mock.calls[1][0]).toBe("Renamed.md");
    expect(t.workspace.disk.get("Renamed.md")?.content).toBe("more text");
  });

  it("refuses to write once the page works in another folder", async () => {
    const t = openNote("Plan.md", "text");
    t.type("edited");
    t.leaveRoot();
    await settle(1500);
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("text");
    expect(t.controller.getView().status).toBe("error");
    expect(t.deps.toast).toHaveBeenCalledWith(
      expect.objectContaining({ title: "Save failed", variant: "destructive" }),
    );
  });
});

describe("NoteSaveController commands", () => {
  it("save now writes an unchanged note again and toasts", async () => {
    const t = openNote("Plan.md", "text", { autoSave: false });
    const saved = t.controller.saveNow();
    await settle();
    t.showStoreNote("Plan.md");
    await saved;
    expect(t.workspace.updateNote).toHaveBeenCalledTimes(1);
    expect(t.deps.toast).toHaveBeenCalledWith({ title: "Note saved", description: "Written to Plan.md." });
  });

  it("a new note saved with an empty title is written as Untitled", async () => {
    const t = setup(undefined, { autoSave: false });
    const saved = t.controller.saveNow();
    await settle(RESULT_WAIT_MS);
    await saved;
    expect(t.workspace.addNote).toHaveBeenCalledWith(
      expect.objectContaining({ title: "Untitled", directory: "" }),
    );
    expect(t.controller.getModel().base?.path).toBe("Untitled.md");
  });

  it("exclusive writes wait for the save in flight and exclude each other", async () => {
    const t = openNote("Plan.md", "text");
    t.type("typed");
    await settle(1500);
    const first = t.controller.beginMetadataWrite();
    expect(t.controller.getView().status).toBe("saving");
    await expect(t.controller.beginDirectWrite()).resolves.toBe(false);
    t.showStoreNote("Plan.md");
    await expect(first).resolves.toBe(true);
    await t.controller.saveNow();
    expect(t.workspace.updateNote).toHaveBeenCalledTimes(1);
    t.controller.endMetadataWrite();
    expect(t.controller.getView().status).toBe("saved");
  });

  it("keep mine and use theirs do nothing for a note that was never saved", async () => {
    const t = setup(undefined);
    await t.controller.keepMine();
    await t.controller.useTheirs();
    expect(t.workspace.updateNote).not.toHaveBeenCalled();
    expect(t.workspace.reloadNote).not.toHaveBeenCalled();
  });
});

describe("NoteSaveController before the folder changes", () => {
  it.each([
    ["writes a waiting autosave", true, "clean", "typed"],
    ["writes edits autosave was never asked to write", false, "clean", "typed"],
  ] as const)("%s", async (_name, autoSave, outcome, onDisk) => {
    const t = openNote("Plan.md", "text", { autoSave });
    t.type("typed");
    const settled = t.controller.settleBeforeLeaving();
    await settle(RESULT_WAIT_MS);
    await expect(settled).resolves.toBe(outcome);
    expect(t.workspace.disk.get("Plan.md")?.content).toBe(onDisk);
  });
});

describe("NoteSaveController and a file removed outside", () => {
  it("asks instead of saving; keeping the note writes it again at its place", async () => {
    const t = openNote("Plan.md", "mine");
    t.workspace.disk.delete("Plan.md");
    t.type("mine, edited");
    await settle(1500);
    expect(t.controller.getView()).toMatchObject({ status: "removed", isRemoved: true, hasConflict: false });
    expect(t.workspace.disk.has("Plan.md")).toBe(false);
    await settle(5000);
    expect(t.workspace.updateNote).toHaveBeenCalledTimes(1);

    const kept = t.controller.keepRemovedNote();
    await settle();
    t.showStoreNote("Plan.md");
    await kept;
    expect(t.workspace.updateNote.mock.calls[1][2]).toMatchObject({ recreate: true });
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("mine, edited");
    expect(t.controller.getView()).toMatchObject({ status: "saved", isRemoved: false });
  });

  it("lets the note go when asked, writing nothing", async () => {
    const t = openNote("Plan.md", "mine");
    t.workspace.disk.delete("Plan.md");
    t.type("mine, edited");
    await settle(1500);
    t.controller.letRemovedNoteGo();
    expect(t.deps.forgetNote).toHaveBeenCalledWith("Plan.md");
    await settle(5000);
    expect(t.workspace.disk.has("Plan.md")).toBe(false);
    expect(t.workspace.updateNote).toHaveBeenCalledTimes(1);
  });
});

describe("NoteSaveController looking at the file on disk", () => {
  it("a clean editor takes the text another device wrote, and saves against it", async () => {
    const t = openNote("Plan.md", "mine");
    t.workspace.write("Plan.md", "theirs");
    await t.controller.checkDisk();
    expect(t.deps.replaceWithDiskNote).toHaveBeenCalledWith(expect.objectContaining({ content: "theirs" }));
    expect(t.controller.getView().status).toBe("saved");
    t.showStoreNote("Plan.md");
    t.type("theirs, then mine");
    await settle(1500);
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("theirs, then mine");
  });

  it("an editor with edits shows the conflict at once, before any save", async () => {
    const t = openNote("Plan.md", "mine");
    t.type("mine, edited");
    t.workspace.write("Plan.md", "theirs");
    await t.controller.checkDisk();
    expect(t.controller.getView()).toMatchObject({ status: "conflict", hasConflict: true });
    await settle(5000);
    expect(t.workspace.updateNote).not.toHaveBeenCalled();
    expect(t.deps.replaceWithDiskNote).not.toHaveBeenCalled();
  });

  it.each([
    ["with edits asks what to do", true, "removed"],
    ["without edits lets the note go", false, "saved"],
  ])("a removed file %s", async (_name, edited, status) => {
    const t = openNote("Plan.md", "mine");
    if (edited) t.type("mine, edited");
    t.workspace.disk.delete("Plan.md");
    await t.controller.checkDisk();
    expect(t.controller.getView().status).toBe(edited ? status : "saved");
    expect(t.deps.forgetNote).toHaveBeenCalledTimes(edited ? 0 : 1);
  });

  it("changes nothing while the file is the one the editor knows", async () => {
    const t = openNote("Plan.md", "mine");
    await t.controller.checkDisk();
    expect(t.workspace.reloadNote).not.toHaveBeenCalled();
    expect(t.controller.getView().status).toBe("saved");
  });

  it("a rescan that brings new text shows it in a clean editor", () => {
    const t = openNote("Plan.md", "mine");
    t.workspace.write("Plan.md", "theirs");
    t.workspace.rescan();
    t.showStoreNote("Plan.md");
    expect(t.deps.replaceWithDiskNote).toHaveBeenCalledWith(expect.objectContaining({ content: "theirs" }));
  });
});

describe("NoteSaveController before the folder changes, when the edits cannot be written", () => {
  it("keeps them in the editor, unsaved, after an outside edit", async () => {
    const t = openNote("Plan.md", "text", { autoSave: false });
    t.type("typed");
    t.workspace.write("Plan.md", "outside");
    const settled = t.controller.settleBeforeLeaving();
    await settle(RESULT_WAIT_MS);
    await expect(settled).resolves.toBe("unwritten");
    expect(t.workspace.disk.get("Plan.md")?.content).toBe("outside");
    expect(t.controller.getView().status).toBe("conflict");
  });

  it("writes a new note's draft into the folder it was started in", async () => {
    const t = setup(undefined, { autoSave: false });
    t.type("draft");
    const settled = t.controller.settleBeforeLeaving();
    await settle(RESULT_WAIT_MS);
    await expect(settled).resolves.toBe("clean");
    expect(t.workspace.addNote).toHaveBeenCalledTimes(1);
  });
});
