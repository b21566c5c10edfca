// A seeded model-based test of the notes road: the real storage providers (file system, tree
// state, note store) over the in-memory shell, and the real save controller driven as the
// editor drives it. Random sequences of typing, saves, autosaves, outside edits, rescans,
// renames, folder renames and moves (with the note open), reloads that race a save, imports,
// workspace switches and disconnects, outside appends, touches, replacements that keep the
// modification time and deletes of the open note, window focus, every answer to the conflict and
// removed-note questions, and pin, star, rename and move of the open note from the list (some
// while the editor's own save waits), leaving the page through the discard question, and quitting
// in every state of the open note (clean, dirty, saving, conflict, removed; some on a disk that
// refuses writes) followed by the next start, on both hosts (the Notes page's active note and the
// one-note page); after every step every text the user typed and did not throw away is on disk
// (in its note or a conflict copy), still in the editor marked unsaved, or after a quit kept in
// the page's storage, every outside text is in a note, a kept version or the editor, no file the
// user did not ask for changed, and after a rescan the list matches the disk.
//
// CI runs a fixed set of seeds; PLUMEA_MODEL_SEEDS=200 (and PLUMEA_MODEL_STEPS) runs more by hand.
import { act, configure, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backUpBeforeOverwrite } from "@/features/editor/save/browserBackup";
import { NoteSaveController, type SaveSnapshot } from "@/features/editor/save/noteSaveController";
import { DATA_DIR, type MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { renderStorage, type StorageHandles } from "@/testing/renderStorage";
import { onBeforeRootChange } from "./beforeRootChange";
import { WORKSPACE_PATH_KEY } from "./localStore";
import { NOTE_PATH_CHANGED, type NotePathChangedDetail } from "./noteEvents";
import { rootKey } from "./types";
import { draftBase, draftKeeper, readUnsavedDraft, unsavedDraftFor } from "./unsavedDraft";
import type { Note } from "./noteTypes";
import { seededRandom } from "@/testing/seededRandom";

configure({ asyncUtilTimeout: 15_000 });

const SEEDS = Number(process.env.PLUMEA_MODEL_SEEDS ?? 8);
const STEPS = Number(process.env.PLUMEA_MODEL_STEPS ?? 20);
vi.setConfig({ testTimeout: 60_000 + SEEDS * STEPS * 3_000 });

const FOLDERS = ["/home/user/Model A", "/home/user/Model B"];
const APP_STORAGE = `${DATA_DIR}/workspace`;
const body = (text: string | null) => text?.replace(/^---\n[\s\S]*?\n---\n/, "") ?? null;

/** The editor as the model sees it: the note it shows, its text, and its save controller. */
interface Editor {
  controller: NoteSaveController;
  note: Note;
  title: string;
  content: string;
  rootFolder: string;
  autoSave: boolean;
  unguard: () => void;
  /** The program quit with it open: it writes nothing more. */
  end: () => void;
  /** Which page shows it: the Notes page (the store's active note) or the one-note page (by id). */
  hostKind: "notes" | "one-note";
  /** The one-note page's address, which follows a new id. */
  pageId: string;
}

let shell: MemoryShell;
let unguards: (() => void)[] = [];

beforeEach(() => {
  shell = startShellCase();
});
afterEach(() => {
  for (const unguard of unguards) unguard();
  unguards = [];
  endShellCase();
});

async function runModel(seed: number): Promise<void> {
  const next = seededRandom(seed);
  const pick = <T,>(items: readonly T[]): T => items[Math.floor(next() * items.length)];
  for (const folder of FOLDERS) {
    shell.mkdirs(folder);
    shell.writeOutside(`${folder}/Plan.md`, "plan");
    shell.writeOutside(`${folder}/Projects/Idea.md`, "idea");
  }
  localStorage.setItem(WORKSPACE_PATH_KEY, FOLDERS[0]);
  let view: StorageHandles = renderStorage();
  const log: string[] = [];
  let root = FOLDERS[0];
  let editor: Editor | null = null;
  let counter = 0;
  // What each file outside the open note must hold: Plumea may change only what the user asked.
  const expected = new Map<string, string | null>();
  /** Files the open editor wrote: their text is judged by the typed texts, not here. */
  const edited = new Set<string>();
  /** New files (imports, renames, welcome notes) join the files that must then stay as they are. */
  const remember = () => {
    if (editor) edited.add(`${editor.rootFolder}/${editor.note.path}`);
    for (const folder of [...FOLDERS, APP_STORAGE])
      for (const name of shell.tree(folder)) {
        const path = `${folder}/${name}`;
        if (name.endsWith("/") || name.startsWith(".plumea/") || name.startsWith("data/")) continue;
        if (!expected.has(path)) expected.set(path, shell.read(path));
      }
  };
  /** A quit left the open note's text in the page's storage only (the disk refused it). */
  let heldAtQuit = false;
  /** Typed texts the model promised to keep: each must be on disk or in a dirty editor. */
  const typed = new Set<string>();
  /** Texts other programs wrote: each must stay in a note, a kept version, or the editor. */
  const outside = new Set<string>();
  const followPath = (event: Event) => {
    const { from, to } = (event as CustomEvent<NotePathChangedDetail>).detail;
    if (editor?.hostKind === "one-note" && editor.pageId === from) editor.pageId = to;
  };
  window.addEventListener(NOTE_PATH_CHANGED, followPath);
  unguards.push(() => window.removeEventListener(NOTE_PATH_CHANGED, followPath));

  const ready = async () => {
    await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
  };
  const render = () => {
    if (!editor) return;
    const snapshot: SaveSnapshot = {
      title: editor.title,
      content: editor.content,
      tags: editor.note.tags,
      isPinned: editor.note.isPinned,
      isStarred: editor.note.isStarred,
    };
    editor.controller.update({
      note: editor.note,
      isNew: false,
      directory: "",
      autoSave: editor.autoSave,
      snapshot,
    });
  };
  const isDirty = () =>
    !!editor && (editor.content !== editor.note.content || editor.title !== editor.note.title);

  const currentRootKey = () => (view.fs.rootHandle ? rootKey(view.fs.rootHandle) : "");
  const open = async (note: Note) => {
    // As the editor does: text the page kept across a quit or reload comes back into it.
    const restored = unsavedDraftFor(currentRootKey(), note.path);
    const owner = `model-${++counter}`;
    const host: { editor: Editor | null; ended: boolean } = { editor: null, ended: false };
    // Once the program quit, nothing of this editor reaches the disk or the page's storage.
    const live = <T,>(work: () => Promise<T>): Promise<T> =>
      host.ended ? Promise.reject(new Error("The program has ended.")) : work();
    const keepDraft = draftKeeper(owner, currentRootKey(), "");
    const controller = new NoteSaveController(
      {
        note,
        isNew: false,
        directory: "",
        autoSave: true,
        snapshot: {
          title: restored?.title ?? note.title,
          content: restored?.content ?? note.content,
          tags: note.tags,
          isPinned: note.isPinned,
          isStarred: note.isStarred,
        },
      },
      {
        addNote: (input) => live(() => view.notes.addNote(input)),
        updateNote: (id, changes, options) => live(() => view.notes.updateNote(id, changes, options)),
        reloadNote: (id) => view.notes.reloadNote(id),
        noteRevisionOnDisk: (id) => view.notes.noteRevisionOnDisk(id),
        forgetNote: (id) => view.notes.forgetNote(id),
        onSave: (saved) => {
          if (host.editor) host.editor.note = saved;
        },
        replaceWithDiskNote: (disk) => {
          if (!host.editor) return;
          host.editor.title = disk.title;
          host.editor.content = disk.content;
        },
        adoptExternalIdentity: (renamed) => {
          if (host.editor) host.editor.title = renamed.title;
        },
        adoptExternalMarks: () => undefined,
        toast: () => undefined,
        backUpBeforeOverwrite: async (target) => {
          if (view.fs.rootHandle) await backUpBeforeOverwrite(view.fs.rootHandle, target.path);
        },
        isSameRoot: () => host.editor?.rootFolder === root,
        keepDraft: (model) => {
          if (!host.ended) keepDraft(model);
        },
      },
      restored ? draftBase(restored, note) : undefined,
    );
    if (restored) heldAtQuit = false;
    controller.activate();
    const unguard = onBeforeRootChange(async () => (await controller.settleBeforeLeaving()) === "clean");
    unguards.push(unguard);
    // Half the editors autosave; the others keep their edits until a save or a guard writes them.
    const autoSave = next() < 0.5;
    host.editor = {
      controller,
      note,
      title: restored?.title ?? note.title,
      content: restored?.content ?? note.content,
      rootFolder: root,
      autoSave,
      unguard,
      end: () => {
        host.ended = true;
      },
      hostKind: next() < 0.5 ? "notes" : "one-note",
      pageId: note.id,
    };
    editor = host.editor;
    // The host page shows the store's active note: it follows saves and folder changes.
    act(() => view.notes.setActiveNote(note));
  };

  /** Leaving a note goes through the guard: what waits is written; edits that cannot be keep it open. */
  const close = async (): Promise<boolean> => {
    if (!editor) return true;
    const current = editor;
    if ((await act(() => current.controller.settleBeforeLeaving())) !== "clean") return false;
    current.controller.dispose();
    current.unguard();
    editor = null;
    return true;
  };

  /** The store's current note for the editor, as the host page shows it. */
  const follow = () => {
    if (!editor) return;
    const current = editor;
    // A note whose file went away without edits closes: the host shows no editor for it.
    if (current.controller.getModel().status === "closed") {
      current.controller.dispose();
      current.unguard();
      editor = null;
      return;
    }
    // The Notes page shows the list's copy of its active note, else the active note it holds; the
    // one-note page the list's copy at its address, else the copy it last had.
    const wanted =
      current.hostKind === "notes" ? (view.notes.activeNote?.id ?? current.note.id) : current.pageId;
    const listed = view.notes.notes.find((note) => note.id === wanted);
    const shown = listed ?? (current.hostKind === "notes" ? view.notes.activeNote : null) ?? current.note;
    if (shown) current.note = shown;
    render();
    // A note the list lost: the editor looks at its file.
    if (!listed && view.notes.notesStatus === "ready") void current.controller.checkDisk();
  };
  /**
   * What only a file that another program replaced or removed held is gone by that program's
   * choice, unless an editor with edits still holds it (a clean one closes with the file).
   */
  const dropOutsideOnlyIn = (old: string) => {
    const texts = bodies();
    for (const text of [...outside])
      if (
        old.includes(text) &&
        !texts.some((body) => body.includes(text)) &&
        !(isDirty() && editor?.content.includes(text))
      )
        outside.delete(text);
  };
  /** After "Use the file on disk" or letting a removed note go, the user chose to drop what was typed. */
  const dropTypedNotOnDisk = () => {
    const texts = bodies();
    for (const text of [...typed]) if (!texts.some((body) => body.includes(text))) typed.delete(text);
    // An outside text only the editor still held (its file was replaced since) goes with it.
    for (const text of [...outside]) if (!texts.some((body) => body.includes(text))) outside.delete(text);
  };
  /** The open note's file in the current folder, when the editor works there. */
  const openPath = () => (editor && editor.rootFolder === root ? `${root}/${editor.note.path}` : null);
  const bodies = (): string[] => {
    const found: string[] = [];
    for (const folder of [...FOLDERS, APP_STORAGE])
      for (const name of shell.tree(folder)) {
        if (name.endsWith("/")) continue;
        const kept = name.startsWith(".plumea/backups/") && name.endsWith(".kept");
        if (name.startsWith(".plumea/") && !kept) continue;
        const text = shell.read(`${folder}/${name}`);
        if (text !== null) found.push(text);
      }
    return found;
  };

  const check = async (step: string) => {
    log.push(step);
    if (process.env.PLUMEA_MODEL_TRACE)
      console.log(
        step,
        editor?.note.path,
        editor?.controller.getModel().status,
        JSON.stringify(editor?.content),
      );
    follow();
    const where = `seed ${seed} after ${log.join(" → ")}`;
    for (const text of typed) {
      const inEditor = editor !== null && editor.content.includes(text) && isDirty();
      const held = heldAtQuit && (readUnsavedDraft()?.content.includes(text) ?? false);
      const onDisk = [...FOLDERS, APP_STORAGE].some((folder) =>
        shell
          .tree(folder)
          .some(
            (name) => !name.startsWith(".plumea/") && body(shell.read(`${folder}/${name}`))?.includes(text),
          ),
      );
      expect(
        inEditor || onDisk || held,
        `${where}: "${text}" is neither on disk, nor unsaved in the editor, nor kept at quit`,
      ).toBe(true);
      if (onDisk && !(editor?.content.includes(text) && isDirty())) typed.delete(text);
    }
    const texts = bodies();
    for (const text of outside) {
      const kept = texts.some((body) => body.includes(text)) || (editor?.content.includes(text) ?? false);
      expect(kept, `${where}: the outside text "${text}" is in no note, kept version or editor`).toBe(true);
    }
    if (editor) edited.add(`${editor.rootFolder}/${editor.note.path}`);
    for (const [path, text] of expected) {
      if (edited.has(path)) continue;
      const now = shell.read(path);
      // A note the user renamed or whose folder moved is gone from its old place on purpose.
      if (now === null) continue;
      expect(now, `${where}: ${path} changed without being asked`).toBe(text);
    }
  };

  /** Once the store is ready again, it lists exactly the Markdown files of the current folder. */
  const listMatchesDisk = async (after: string) => {
    await ready();
    const listed = view.notes.notes.map((note) => note.path).sort();
    const onDisk = shell
      .tree(root)
      .filter((name) => /\.md$/.test(name) && !name.startsWith(".") && !name.startsWith("data/"))
      .sort();
    expect(listed, `seed ${seed}: the list matches the disk after ${after}`).toEqual(onDisk);
  };

  const steps: Record<string, () => Promise<void>> = {
    async type() {
      // A note the page closed (its file went away while the editor was clean) has no editor to type in.
      if (editor?.controller.getModel().status === "closed") follow();
      if (!editor) return;
      const word = ` w${seed}-${++counter}`;
      editor.content += word;
      typed.add(word);
      render();
    },
    async save() {
      if (!editor) return;
      await act(() => editor!.controller.saveNow());
    },
    async autosave() {
      if (!editor) return;
      await act(() => editor!.controller.flushPending());
    },
    async outsideEdit() {
      // Often the open note itself: its next save then meets the conflict.
      const notes = view.notes.notes;
      if (notes.length === 0) return;
      const note = editor && next() < 0.5 ? editor.note : pick(notes);
      const text = `outside ${++counter}`;
      const before = shell.read(`${root}/${note.path}`) ?? "";
      shell.writeOutside(`${root}/${note.path}`, text);
      expected.set(`${root}/${note.path}`, text);
      dropOutsideOnlyIn(before);
    },
    async rescan() {
      await act(async () => {
        await view.workspace.refresh();
      });
      await listMatchesDisk("a rescan");
    },
    async rename() {
      if (!editor) return;
      editor.title = `Renamed ${++counter}`;
      render();
      await act(() => editor!.controller.saveNow());
    },
    async moveFolder() {
      if (!view.workspace.scan?.root.directories.some((node) => node.path === "Projects")) return;
      // A rename or a move into a folder of its own; an open note inside it stays open and follows.
      const name = `Projects ${++counter}`;
      const moving = next() < 0.5;
      if (moving) shell.mkdirs(`${root}/${name}`);
      const place = moving ? `${name}/Projects` : name;
      await act(() =>
        moving ? view.workspace.moveEntry("Projects", name) : view.workspace.renameEntry("Projects", name),
      );
      follow();
      // Typed right after the change, before anything else: the save must land in the new place.
      if (editor?.note.path.startsWith(`${place}/`)) await steps.type();
      await ready();
      for (const [path, text] of [...expected]) {
        if (!path.startsWith(`${root}/Projects/`)) continue;
        expected.delete(path);
        expected.set(path.replace(`${root}/Projects/`, `${root}/${place}/`), text);
      }
      for (const path of [...edited]) {
        if (path.startsWith(`${root}/Projects/`))
          edited.add(path.replace(`${root}/Projects/`, `${root}/${place}/`));
      }
      shell.mkdirs(`${root}/Projects`);
    },
    async reloadDuringSave() {
      // The reload indexes the folder or reads the bodies that changed, then a save (sometimes a
      // rename) completes, then it answers. A chosen folder and app storage alike are indexed and
      // read natively. A body is read only for a file that changed since the page read it.
      const changedOutside = view.notes.notes.find((note) => note.path !== view.notes.activeNote?.path);
      const point = changedOutside && next() < 0.5 ? "open_note_bodies" : "index_workspace_notes";
      if (point === "open_note_bodies") {
        // Two lines: a one-line file is whole in its index head, and no body read would follow.
        const text = `outside\n${++counter}`;
        shell.writeOutside(`${root}/${changedOutside!.path}`, text);
        expected.set(`${root}/${changedOutside!.path}`, text);
      }
      const before = shell.calls.filter((call) => call.name === point).length;
      const { release } = shell.holdNext(point);
      let reload: Promise<unknown> = Promise.resolve();
      act(() => {
        reload = view.workspace.refresh();
      });
      await waitFor(() =>
        expect(shell.calls.filter((call) => call.name === point).length).toBeGreaterThan(before),
      );
      if (editor) {
        if (next() < 0.3) editor.title = `Raced ${++counter}`;
        await steps.type();
        if (editor) await act(() => editor!.controller.saveNow());
      }
      release();
      await act(async () => {
        await reload;
      });
      follow();
      await listMatchesDisk("a reload that raced a save");
    },
    async outsideAppend() {
      const path = openPath();
      const now = path ? shell.read(path) : null;
      if (!path || now === null) return;
      const text = ` appended ${seed}-${++counter}`;
      shell.writeOutside(path, now + text);
      outside.add(text.trim());
    },
    async outsideTouch() {
      const path = openPath();
      if (path && shell.read(path) !== null) shell.touchOutside(path);
    },
    async outsideReplaceKeepingTime() {
      const path = openPath();
      const now = path ? shell.read(path) : null;
      if (!path || now === null) return;
      // A sync engine's replacement: earlier outside texts come along, Plumea's are replaced.
      const carried = [...outside].filter((text) => now.includes(text));
      const text = `replaced ${seed}-${++counter}`;
      shell.replaceKeepingModificationTime(path, [text, ...carried].join(" "));
      outside.add(text);
    },
    async outsideDelete() {
      const path = openPath();
      const now = path ? shell.read(path) : null;
      if (!path || now === null) return;
      shell.removeOutside(path);
      expected.delete(path);
      dropOutsideOnlyIn(now);
    },
    async focus() {
      if (!editor) return;
      await act(() => editor!.controller.checkDisk());
    },
    async answer() {
      if (!editor) return;
      const current = editor;
      const { status } = current.controller.getModel();
      if (status === "conflict") {
        const choice = pick(["useTheirs", "keepMine", "cancel"] as const);
        if (choice === "cancel") act(() => current.controller.cancelConflict());
        else if (choice === "useTheirs") {
          await act(() => current.controller.useTheirs());
          dropTypedNotOnDisk();
        } else await act(() => current.controller.keepMine());
      } else if (status === "removed") {
        if (next() < 0.5) await act(() => current.controller.keepRemovedNote());
        else {
          act(() => current.controller.letRemovedNoteGo());
          dropTypedNotOnDisk();
          current.controller.dispose();
          current.unguard();
          editor = null;
        }
      }
    },
    async renameRaced() {
      // Another device writes the old file as soon as the renamed one is on its way.
      if (!editor || editor.rootFolder !== root) return;
      const oldLabel = editor.note.path;
      const oldPath = `${root}/${oldLabel}`;
      const text = `raced ${seed}-${++counter}`;
      let fired = false;
      const race = (args: Record<string, unknown>) => {
        const label = args.relativePath ?? args.fromPath;
        if (fired || (args.relativePath !== undefined && label === oldLabel)) return null;
        fired = true;
        if (shell.read(oldPath) === null) return null;
        shell.writeOutside(oldPath, text);
        outside.add(text);
        return null;
      };
      for (const name of ["write_workspace_note", "move_workspace_note"]) shell.failures.set(name, race);
      try {
        editor.title = `Raced rename ${++counter}`;
        await steps.type();
        if (editor) await act(() => editor!.controller.saveNow());
      } finally {
        for (const name of ["write_workspace_note", "move_workspace_note"]) shell.failures.delete(name);
      }
    },
    async listMark() {
      if (!editor) return;
      const id = editor.note.id;
      // Sometimes while the editor's own save waits for its turn.
      const racing = next() < 0.5 ? editor.controller.saveNow() : Promise.resolve();
      const mark = next() < 0.5 ? view.notes.togglePin(id) : view.notes.toggleStar(id).catch(() => undefined);
      await act(async () => {
        await Promise.all([racing, mark]);
      });
    },
    async listRename() {
      if (!editor) return;
      const id = editor.note.id;
      const title = `Listed ${++counter}`;
      await act(async () => {
        // The Rename dialog; on a conflict it offers "Use the file on disk", which reads the note again.
        try {
          await view.notes.updateNote(id, { title });
        } catch {
          await view.notes.reloadNote(id).catch(() => null);
          await view.notes.updateNote(id, { title }).catch(() => null);
        }
      });
    },
    async listMove() {
      if (!editor) return;
      const id = editor.note.id;
      const folder = id.includes("/") ? "" : "Projects";
      await act(async () => {
        await view.notes.moveNote(id, folder).catch(() => null);
      });
    },
    async leave() {
      // Another note, section or "Back": the page asks where the edits would not be written on
      // the way out (the Notes page whenever it is dirty; the one-note page unless autosave writes them).
      if (!editor) return;
      const current = editor;
      const { status } = current.controller.getView();
      const written = current.autoSave && (status === "unsaved" || status === "saving");
      const asks = isDirty() && (current.hostKind === "notes" || !written);
      if (asks) {
        current.controller.holdForQuestion(true);
        if (next() < 0.5) {
          current.controller.holdForQuestion(false);
          return;
        }
        current.controller.discard();
        current.controller.dispose();
        current.unguard();
        editor = null;
        dropTypedNotOnDisk();
      } else {
        // The closing editor writes what waits.
        await act(() => current.controller.flushPending());
        current.controller.dispose();
        current.unguard();
        editor = null;
      }
      await ready();
      const notes = view.notes.notes;
      if (notes.length > 0) await open(pick(notes));
    },
    async quit() {
      const current = editor;
      if (!current) {
        view.unmount();
        view = renderStorage();
        await listMatchesDisk("a quit with no note open and the next start");
        return;
      }
      // Often with text typed just before, which no autosave has written yet.
      if (next() < 0.5) await steps.type();
      // Sometimes while a save is in flight, sometimes on a disk that refuses every write.
      const full = next() < 0.25;
      if (full) shell.failures.set("write_workspace_note", () => "No space left on device (os error 28)");
      const racing = next() < 0.3 ? current.controller.saveNow().catch(() => undefined) : Promise.resolve();
      if (process.env.PLUMEA_MODEL_TRACE)
        console.log("quitting in", current.controller.getModel().status, full ? "(full)" : "");
      try {
        const outcome = await act(() => current.controller.keepBeforeQuit());
        await act(async () => {
          await racing;
        });
        if (outcome.kind === "held") heldAtQuit = true;
      } finally {
        shell.failures.delete("write_workspace_note");
      }
      // The program ends: nothing of this page runs on. The next start opens the folder again,
      // and the note whose text the page kept, or the plan.
      current.end();
      current.unguard();
      editor = null;
      view.unmount();
      view = renderStorage();
      await listMatchesDisk("a quit and the next start");
      const draft = readUnsavedDraft();
      const kept =
        draft && draft.root === currentRootKey()
          ? view.notes.notes.find((n) => n.path === draft.path)
          : undefined;
      const plan = view.notes.notes.find((note) => note.path === "Plan.md");
      const reopen = kept ?? plan ?? view.notes.notes[0];
      if (reopen) await open(reopen);
    },
    async importNote() {
      const title = `Imported ${++counter}`;
      await act(() => view.notes.addNotes([{ title, content: `import ${counter}` }]));
    },
    async openOther() {
      if (!(await close())) return;
      await ready();
      const notes = view.notes.notes;
      if (notes.length > 0) await open(pick(notes));
    },
    async switchFolder() {
      const other = FOLDERS.find((folder) => folder !== root)!;
      shell.dialogAnswers.push(other);
      const changed = await act(() => view.fs.selectDirectory());
      if (!changed) return;
      editor?.controller.dispose();
      editor?.unguard();
      editor = null;
      root = other;
      await listMatchesDisk("a switch");
    },
    async disconnect() {
      if (root === APP_STORAGE) return;
      const changed = await act(() => view.fs.forgetDirectory());
      if (!changed) return;
      editor?.controller.dispose();
      editor?.unguard();
      editor = null;
      root = APP_STORAGE;
      await listMatchesDisk("a disconnect");
    },
  };

  await ready();
  remember();
  await open(view.notes.notes.find((note) => note.path === "Plan.md")!);
  await check("open Plan");
  const names = Object.keys(steps);
  for (let i = 0; i < STEPS; i++) {
    const name = pick(names);
    await steps[name]();
    await check(name);
    remember();
  }
  view.unmount();
}

describe("the notes road under random sequences", () => {
  // PLUMEA_MODEL_SEED runs one seed again, to look at a failure.
  const one = process.env.PLUMEA_MODEL_SEED;
  const seeds = one ? [Number(one)] : Array.from({ length: SEEDS }, (_, i) => 1000 + i * 7919);
  it.each(seeds)("seed %i", async (seed) => {
    await runModel(seed);
  });
});
