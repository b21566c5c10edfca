import type { NoteIndex } from "@/lib/bridge";
import {
  headSettlesFrontMatter,
  parseFrontMatter,
  withLineFeeds,
  type FrontMatterDocument,
} from "./format/frontMatter";
import { noteFromDocument, noteFromFile, type TagResolver } from "./format/noteFile";
import { forEachInSlices } from "./nextTask";
import type { Note } from "./noteTypes";

/**
 * One note of the workspace's compact index: what the list shows needs only the file's
 * revision and its head, so the body stays on disk until it is wanted. `complete` marks a
 * head that is the whole file. A note that could not be read carries the read's own text.
 */
export type NoteIndexEntry = NoteIndex["notes"][number];

/** A whole note file as a read gives it, or its failure. */
export type ReadOutcome =
  | { path: string; ok: true; contents: string; revision: string; lossy?: true }
  | { path: string; ok: false; message: string };

export interface NoteFailure {
  path: string;
  message: string;
}

/** The note with the read's mark when its bytes were not valid UTF-8. */
export function markedLossy(note: Note, read: { lossy?: true }): Note {
  return read.lossy ? { ...note, lossy: true } : note;
}

/** The note a whole file makes. */
export function noteFromRead(read: ReadOutcome & { ok: true }, tags: TagResolver): Note {
  return markedLossy(noteFromFile(read.path, read.contents, read.revision, tags), read);
}

/** The body the editor shows for a whole file's text: after the front matter, with LF. */
export function bodyOfText(text: string): string {
  return withLineFeeds(parseFrontMatter(text).body);
}

export interface IndexedNotes {
  /** In index order; a note whose body is still to be read has `bodyPending` and no content. */
  notes: Note[];
  failures: NoteFailure[];
  /** Labels of the listed notes whose bodies are still to be read. */
  pending: string[];
}

/**
 * The list's notes from the index. A head that does not settle its file's front matter (a
 * block longer than the head) is read whole by `readWhole` first, so every note carries the
 * tags, pin, star and dates a full read gives. A body the page already holds for the same
 * revision (from an earlier load) is kept instead of being read again. Tags are resolved in
 * index order, so tags new to the workspace come out as a full read makes them.
 */
export async function notesFromIndex(
  entries: readonly NoteIndexEntry[],
  tags: TagResolver,
  held: ReadonlyMap<string, Note>,
  readWhole: (paths: string[]) => Promise<ReadOutcome[]>,
): Promise<IndexedNotes> {
  // Each head is parsed once: the parse that tells whether it settles the block makes the note.
  // Both passes go in slices, so a large workspace's listing never holds the page for long.
  const heads = new Array<FrontMatterDocument | null>(entries.length);
  await forEachInSlices(entries, (entry, index) => {
    heads[index] = "head" in entry ? parseFrontMatter(entry.head) : null;
  });
  const unsettled = entries.filter(
    (entry, index): entry is NoteIndexEntry & { head: string } =>
      "head" in entry &&
      !headSettlesFrontMatter(entry.head, entry.complete === true, heads[index] ?? undefined) &&
      heldBody(held, entry) === undefined,
  );
  const whole = new Map(
    unsettled.length === 0
      ? []
      : (await readWhole(unsettled.map((entry) => entry.path))).map((read) => [read.path, read]),
  );
  const notes: Note[] = [];
  const failures: NoteFailure[] = [];
  const pending: string[] = [];
  // In index order throughout, so tags new to the workspace are made as a full read makes them.
  await forEachInSlices(entries, (entry, index) => {
    if ("error" in entry) {
      failures.push({ path: entry.path, message: entry.error });
      return;
    }
    const read = whole.get(entry.path);
    if (read) {
      if (read.ok) notes.push(noteFromRead(read, tags));
      else failures.push({ path: read.path, message: read.message });
      return;
    }
    const head = heads[index] as FrontMatterDocument;
    // A head that is not the whole file has no body to give: the held one, or none yet.
    const kept = entry.complete ? undefined : heldBody(held, entry);
    const body = entry.complete ? undefined : (kept ?? "");
    const note = noteFromDocument(entry.path, head, entry.revision, tags, undefined, body);
    if (entry.lossy) note.lossy = true;
    if (!entry.complete && kept === undefined) {
      note.bodyPending = true;
      pending.push(entry.path);
    }
    notes.push(note);
  });
  return { notes, failures, pending };
}

/** The body of a note the page holds for exactly this revision of the file. */
function heldBody(held: ReadonlyMap<string, Note>, entry: { path: string; revision: string }): string | undefined {
  const note = held.get(entry.path);
  return note && !note.bodyPending && note.revision === entry.revision ? note.content : undefined;
}

export interface BodiesApplied {
  notes: Note[];
  /** Notes whose body read failed: they leave the list, as a failed full read leaves them out. */
  failures: NoteFailure[];
  /** Whether any note changed. */
  changed: boolean;
  /** Whether what the list shows changed (a note left, or came back as a newer file), not only texts. */
  listingChanged: boolean;
}

/**
 * The store's notes with the bodies that arrived. Only a note still waiting for its body
 * takes one: a note saved or read again meanwhile already holds newer text. A body read
 * under the index's revision fills in the content; a file that changed since the index
 * was read is taken whole from the new read, as a full read would list it.
 */
export function withBodies(current: readonly Note[], reads: readonly ReadOutcome[], tags: TagResolver): BodiesApplied {
  const byPath = new Map(reads.map((read) => [read.path, read]));
  const failures: NoteFailure[] = [];
  let changed = false;
  let listingChanged = false;
  const notes: Note[] = [];
  for (const note of current) {
    const read = note.bodyPending ? byPath.get(note.path) : undefined;
    if (!read) {
      notes.push(note);
      continue;
    }
    changed = true;
    if (!read.ok) failures.push({ path: read.path, message: read.message });
    else if (read.revision === note.revision) notes.push(filledNote(note, read));
    else notes.push(noteFromRead(read, tags));
    if (!read.ok || read.revision !== note.revision) listingChanged = true;
  }
  return { notes: changed ? notes : [...current], failures, changed, listingChanged };
}

function filledNote(note: Note, read: ReadOutcome & { ok: true }): Note {
  return markedLossy({ ...withoutBodyPending(note), content: bodyOfText(read.contents) }, read);
}

/** The note without the mark of a body still to come. */
export function withoutBodyPending(note: Note): Note {
  if (!note.bodyPending) return note;
  const copy = { ...note };
  delete copy.bodyPending;
  return copy;
}
