import type { Note, Tag } from "./noteTypes";

/**
 * What the page believes about one open note, and the rules for changing that belief.
 *
 * The base is the note as it was last known on disk (its revision and text); the editor's text
 * is what the user sees. Every event — typing, save replies, rescans, focus checks, outside
 * changes, folder actions, the questions' answers, page leave, quit — goes through `openNoteReducer`.
 *
 * The rules:
 * - the base moves only when the disk's text equals the base's or the editor's, or when the user
 *   chose a side; a different text under an editor with edits is a conflict, never a new base;
 * - a conflict (or a removal) stays until the user chooses; closing the question keeps it;
 * - "Use the file on disk" replaces the editor's text; "Keep my version" writes against the disk
 *   revision the page saw when it asked;
 * - pin and star are written at once wherever they are set, so the disk's marks are taken over
 *   without a question: they are never typed text.
 */

/** What the user types: the title, the body and the tags. */
export interface EditorText {
  title: string;
  content: string;
  tags: readonly Tag[];
}

export type OpenNoteStatus = "clean" | "dirty" | "saving" | "conflict" | "removed" | "closed";

export interface OpenNoteSave {
  /** The text being written. */
  text: EditorText;
  /** The revision the write is checked against: "" for a new file, null for none. */
  expected: string | null;
  /** Written again after a removal (the user kept the note). */
  recreate: boolean;
}

export interface OpenNoteState {
  status: OpenNoteStatus;
  /** The note as last known on disk; null for a draft that was never written. */
  base: Note | null;
  editor: EditorText;
  /** Pin and star as the editor shows them. */
  marks: { isPinned: boolean; isStarred: boolean };
  /** The save in flight, while `status` is "saving". */
  saving: OpenNoteSave | null;
  /** The version on disk that the conflict question is about; null for a removal. */
  disk: Note | null;
  /** Whether the conflict or removal question is shown (Cancel hides it, the state stays). */
  asking: boolean;
  /** Revisions this page wrote or read itself: a late echo of one changes nothing. */
  known: readonly string[];
}

export type OpenNoteEvent =
  /** The user changed the editor's text. */
  | { type: "typed"; text: EditorText }
  /** Pin or star set from the editor and written. */
  | { type: "marked"; isPinned: boolean; isStarred: boolean }
  /** A save begins with the editor's current text. */
  | { type: "saveStarted" }
  /** The save's reply: the note as written from `text`. */
  | { type: "saved"; note: Note; text: EditorText }
  /** The save was refused because the file changed; `disk` is the file as read right after (null: gone). */
  | { type: "saveConflicted"; disk: Note | null }
  | { type: "saveRemoved" }
  | { type: "saveFailed" }
  /**
   * What the page found on disk for the note: a rescan's copy, a focus check, a reload, the
   * list's pin or star, a rename or move of the file by the page (then under its new path).
   * Null when the file is gone.
   */
  | { type: "diskSeen"; disk: Note | null }
  /** The page moved the note's folder: same file, same revision, new label. */
  | { type: "moved"; path: string }
  /** Save pressed while a question waits: it is asked again. */
  | { type: "ask" }
  | { type: "cancelQuestion" }
  /** "Use the file on disk": the editor takes `disk` (read afresh). */
  | { type: "useDisk"; disk: Note }
  /** "Keep my version": a save against the revision the question was about. */
  | { type: "keepMine" }
  /** "Keep the note" after a removal: the editor's text is written again. */
  | { type: "keepRemoved" }
  | { type: "letGo" }
  | { type: "closed" };

const KNOWN_LIMIT = 32;

function sameTags(a: readonly Pick<Tag, "id">[], b: readonly Pick<Tag, "id">[]): boolean {
  if (a.length !== b.length) return false;
  const ids = new Set(b.map((tag) => tag.id));
  return a.every((tag) => ids.has(tag.id));
}

/** Title, body and tags equal: the same typed text, whatever the marks or the revision. */
export function sameText(a: EditorText, b: EditorText): boolean {
  return a.title === b.title && a.content === b.content && sameTags(a.tags, b.tags);
}

/**
 * Body and tags: what a file holds of the typed text. Its title is its name, which a write that
 * could not move the file (a refused rename) leaves as it was.
 */
function sameBody(a: EditorText, b: EditorText): boolean {
  return a.content === b.content && sameTags(a.tags, b.tags);
}

export function textOf(note: Pick<Note, "title" | "content" | "tags">): EditorText {
  return { title: note.title, content: note.content, tags: note.tags };
}

function remember(known: readonly string[], revision: string): readonly string[] {
  if (known.includes(revision)) return known;
  const next = [...known, revision];
  return next.length > KNOWN_LIMIT ? next.slice(next.length - KNOWN_LIMIT) : next;
}

/** Whether the editor shows anything the base does not hold. */
export function hasEdits(state: Pick<OpenNoteState, "base" | "editor">): boolean {
  const { base, editor } = state;
  if (!base) return editor.title.trim() !== "" || editor.content.trim() !== "";
  return !sameText(editor, textOf(base));
}

/** Clean or dirty by the text, for the states where only the text decides. */
function settled(state: OpenNoteState): OpenNoteState {
  return { ...state, status: hasEdits(state) ? "dirty" : "clean", saving: null, disk: null, asking: false };
}

function marksOf(note: Note): OpenNoteState["marks"] {
  return { isPinned: note.isPinned, isStarred: note.isStarred };
}

/**
 * A new base from disk that keeps the editor's text: only for a disk text the editor or the base
 * already holds, or one the user chose. A title the editor still shows as `shownTitle` (the old
 * base's, or the one just written) follows the file's new name.
 */
function rebased(state: OpenNoteState, disk: Note, shownTitle = state.base?.title): OpenNoteState {
  const editor =
    shownTitle !== undefined && state.editor.title === shownTitle && disk.title !== shownTitle
      ? { ...state.editor, title: disk.title }
      : state.editor;
  return settled({
    ...state,
    base: disk,
    editor,
    marks: marksOf(disk),
    known: remember(state.known, disk.revision),
  });
}

export function openNote(note: Note | null, draft?: EditorText): OpenNoteState {
  const editor = note ? textOf(note) : (draft ?? { title: "", content: "", tags: [] });
  const state: OpenNoteState = {
    status: "clean",
    base: note,
    editor,
    marks: note ? marksOf(note) : { isPinned: false, isStarred: false },
    saving: null,
    disk: null,
    asking: false,
    known: note ? [note.revision] : [],
  };
  return settled(state);
}

/** Whether a save (or an autosave) may start now. */
export function canSave(state: OpenNoteState): boolean {
  return state.status === "clean" || state.status === "dirty";
}

/**
 * The open note's file under a new label: the base, and the version a question is about, follow
 * it; so does a title the editor still shows as the file's, so the next save (Keep my version
 * too) writes to the new name instead of renaming the file back.
 */
function relabelled(state: OpenNoteState, base: Note, disk: Note): OpenNoteState {
  const label = { id: disk.id, path: disk.path };
  const follows = state.editor.title === base.title && disk.title !== base.title;
  return {
    ...state,
    base: { ...base, ...label, title: follows ? disk.title : base.title },
    disk: state.disk ? { ...state.disk, ...label, title: disk.title } : null,
    editor: follows ? { ...state.editor, title: disk.title } : state.editor,
  };
}

function observe(state: OpenNoteState, disk: Note | null): OpenNoteState {
  const { base } = state;
  // Our own write's reply decides; a copy read meanwhile is older or the same.
  if (state.status === "closed" || state.status === "saving") return state;
  // An editor that started without a file is handed one.
  if (!base) return disk ? rebased(state, disk) : state;
  if (disk === null) {
    if (state.status === "removed") return state;
    if (!hasEdits(state) && state.status !== "conflict") return { ...state, status: "closed", asking: false };
    return { ...state, status: "removed", disk: null, asking: true };
  }
  // The same file under a new label (the page renamed or moved it, or its folder).
  const placed = disk.path === base.path ? state : relabelled(state, base, disk);
  // A copy of a version the page already knows (the base, one it wrote, the one it asks about)
  // holds nothing new; after a removal it is an old copy of the gone file.
  if (disk.revision === base.revision || state.known.includes(disk.revision)) return placed;
  if (state.disk && disk.revision === state.disk.revision) return placed;
  const diskText = textOf(disk);
  if (state.status === "conflict" || state.status === "removed") {
    if (sameBody(diskText, state.editor) || sameText(diskText, textOf(base))) return rebased(placed, disk);
    // The question is now about the newest version.
    return { ...placed, status: "conflict", disk, asking: true };
  }
  // A touch, a list's pin or star, a rename: the text the page knows, under a new revision.
  if (sameBody(diskText, textOf(base)) && disk.path !== base.path) return rebased(placed, disk);
  if (sameText(diskText, textOf(base)) || sameBody(diskText, state.editor)) return rebased(placed, disk);
  if (!hasEdits(state)) {
    // A clean editor follows the disk.
    return rebased({ ...placed, editor: diskText }, disk);
  }
  return { ...placed, status: "conflict", disk, asking: true };
}

export function openNoteReducer(state: OpenNoteState, event: OpenNoteEvent): OpenNoteState {
  switch (event.type) {
    case "typed": {
      if (state.status === "closed") return state;
      const next = { ...state, editor: event.text };
      return next.status === "clean" || next.status === "dirty" ? settled(next) : next;
    }
    case "marked":
      return { ...state, marks: { isPinned: event.isPinned, isStarred: event.isStarred } };
    case "saveStarted":
      if (!canSave(state)) return state;
      return {
        ...state,
        status: "saving",
        saving: { text: state.editor, expected: state.base ? state.base.revision : "", recreate: false },
      };
    case "keepMine":
      if (state.status !== "conflict" || !state.disk) return state;
      return {
        ...state,
        status: "saving",
        saving: { text: state.editor, expected: state.disk.revision, recreate: false },
        asking: false,
      };
    case "keepRemoved":
      if (state.status !== "removed") return state;
      return {
        ...state,
        status: "saving",
        saving: { text: state.editor, expected: "", recreate: true },
        asking: false,
      };
    case "saved": {
      if (state.status === "closed") return state;
      // The store may give the file a title of its own (a name that was taken): the editor follows
      // where it still shows the title that was written.
      return rebased(state, event.note, event.text.title);
    }
    case "saveConflicted": {
      if (state.status !== "saving") return state;
      const back: OpenNoteState = {
        ...state,
        status: state.saving?.recreate ? "removed" : "dirty",
        saving: null,
      };
      if (event.disk === null) return { ...back, status: "removed", disk: null, asking: true };
      const diskText = textOf(event.disk);
      // Only the revision or the marks changed (a touch, a star from the list): nothing to ask.
      if (state.base && sameText(diskText, textOf(state.base))) return rebased(back, event.disk);
      if (sameBody(diskText, state.editor)) return rebased(back, event.disk);
      return { ...back, status: "conflict", disk: event.disk, asking: true };
    }
    case "saveRemoved":
      if (state.status !== "saving") return state;
      return { ...state, status: "removed", saving: null, disk: null, asking: true };
    case "saveFailed":
      if (state.status !== "saving") return state;
      return state.saving?.recreate ? { ...state, status: "removed", saving: null } : settled(state);
    case "diskSeen":
      return observe(state, event.disk);
    case "moved": {
      if (!state.base || state.base.path === event.path) return state;
      const base = { ...state.base, id: event.path, path: event.path };
      const disk = state.disk ? { ...state.disk, id: event.path, path: event.path } : null;
      return { ...state, base, disk };
    }
    case "ask":
      return state.status === "conflict" || state.status === "removed" ? { ...state, asking: true } : state;
    case "cancelQuestion":
      return { ...state, asking: false };
    case "useDisk":
      if (state.status === "closed") return state;
      return rebased({ ...state, editor: textOf(event.disk) }, event.disk);
    case "letGo":
    case "closed":
      return { ...state, status: "closed", saving: null, asking: false };
  }
}
