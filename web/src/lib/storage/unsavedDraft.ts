import { readLocal, removeLocal, writeLocal } from "./localStore";
import type { Note, Tag } from "./noteTypes";

/**
 * The open note's unsaved text, kept in the page's own storage while the editor holds it. The
 * program reloads the page after its web process ends, and a reload or a quit that could not
 * write the text must not take it along: the next editor of that note starts from it again, as
 * unsaved, with the version it was typed over as its base (so a change made outside meanwhile is
 * a conflict, as it would have been).
 */
export const UNSAVED_DRAFT_KEY = "plumea-unsaved-note";

export interface UnsavedDraft {
  /** The editor that wrote it: only that one, or the one that took it over, removes it. */
  owner: string;
  /** The storage root's key. */
  root: string;
  /** The note's label; null for a new note that was never written. */
  path: string | null;
  /** The folder a new note is created in. */
  directory: string;
  title: string;
  content: string;
  tags: Tag[];
  /** The version on disk the text was typed over; null for a new note. */
  base: { revision: string; title: string; content: string } | null;
}

const isText = (value: unknown): value is string => typeof value === "string";

function isTag(value: unknown): value is Tag {
  const tag = value as Tag | null;
  return !!tag && isText(tag.id) && isText(tag.name) && isText(tag.color);
}

function parse(raw: string | null): UnsavedDraft | null {
  if (raw === null) return null;
  try {
    const draft = JSON.parse(raw) as UnsavedDraft | null;
    const base = draft?.base;
    const valid =
      !!draft &&
      isText(draft.owner) &&
      isText(draft.root) &&
      (draft.path === null || isText(draft.path)) &&
      isText(draft.directory) &&
      isText(draft.title) &&
      isText(draft.content) &&
      Array.isArray(draft.tags) &&
      draft.tags.every(isTag) &&
      (base === null || (!!base && isText(base.revision) && isText(base.title) && isText(base.content)));
    return valid ? draft : null;
  } catch {
    return null;
  }
}

export function readUnsavedDraft(): UnsavedDraft | null {
  flushUnsavedDraft();
  return parse(readLocal(UNSAVED_DRAFT_KEY));
}

/** The kept text of that note (or of a new note in that root, for `path` null), if any. */
export function unsavedDraftFor(root: string, path: string | null): UnsavedDraft | null {
  const draft = readUnsavedDraft();
  return draft && draft.root === root && draft.path === path ? draft : null;
}

let lastWritten: string | null = null;
let pending: UnsavedDraft | null = null;
let pendingTimer: ReturnType<typeof setTimeout> | null = null;
let flushOnPageHide = false;

/**
 * How long a burst of typing is gathered into one write. Serialising the note and handing it to
 * the page's storage on every key would cost a large note its typing speed; a web process that
 * ends without warning loses at most this much of the latest typing, the rest is kept.
 */
const DRAFT_WRITE_DELAY_MS = 250;

function writeDraft(draft: UnsavedDraft): void {
  const raw = JSON.stringify(draft);
  if (raw === lastWritten) return;
  lastWritten = raw;
  writeLocal(UNSAVED_DRAFT_KEY, raw, "Failed to keep the unsaved note text in the page's storage");
}

/** Writes the kept text that waits, at once: before the page goes away, an editor closes or a quit. */
export function flushUnsavedDraft(): void {
  if (pendingTimer !== null) clearTimeout(pendingTimer);
  pendingTimer = null;
  const draft = pending;
  pending = null;
  if (draft) writeDraft(draft);
}

export function keepUnsavedDraft(draft: UnsavedDraft): void {
  pending = draft;
  if (!flushOnPageHide && typeof window !== "undefined") {
    // A reload or a closing page gives this one last chance; it is enough for what waits.
    window.addEventListener("pagehide", flushUnsavedDraft);
    flushOnPageHide = true;
  }
  pendingTimer ??= setTimeout(flushUnsavedDraft, DRAFT_WRITE_DELAY_MS);
}

/** Removes the kept text when `owner` wrote it (or took it over). */
export function dropUnsavedDraft(owner: string): void {
  if (pending?.owner === owner) {
    if (pendingTimer !== null) clearTimeout(pendingTimer);
    pendingTimer = null;
    pending = null;
  }
  const draft = readUnsavedDraft();
  if (!draft || draft.owner !== owner) return;
  lastWritten = null;
  removeLocal(UNSAVED_DRAFT_KEY, "Failed to remove the unsaved note text from the page's storage");
}

/** The note as it was when the draft's text was typed over it: the editor's base. */
export function draftBase(draft: UnsavedDraft, note: Note): Note {
  if (!draft.base) return note;
  return { ...note, revision: draft.base.revision, title: draft.base.title, content: draft.base.content };
}

/**
 * What an editor hands its open-note model to: while the model has edits, the page's storage
 * holds them; `null` lets them go. `root` is the root the editor was opened in.
 */
export function draftKeeper(
  owner: string,
  root: string,
  directory: string,
): (
  model: {
    base: Pick<Note, "path" | "revision" | "title" | "content"> | null;
    editor: { title: string; content: string; tags: readonly Tag[] };
  } | null,
) => void {
  return (model) => {
    if (!model) {
      dropUnsavedDraft(owner);
      return;
    }
    const { base, editor } = model;
    keepUnsavedDraft({
      owner,
      root,
      path: base?.path ?? null,
      directory,
      title: editor.title,
      content: editor.content,
      tags: [...editor.tags],
      base: base ? { revision: base.revision, title: base.title, content: base.content } : null,
    });
  };
}
