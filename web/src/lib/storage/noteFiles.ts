import type { NoteWriteResult } from "@/lib/bridge";
import { backendFor } from "./directoryStore";
import type { NoteText } from "./backends/backend";
import { isNoteConflictError, isNoteTargetTakenError } from "./errors";
import { InvalidPathError, isMarkdownName, labelSegments } from "./paths";
import type { StorageRoot } from "./types";

// Note files by workspace label. Desktop writes go through the native note
// write (atomic, with revision check and backup); browser writes through the
// File System Access API with the same revision rule.

export function noteSegments(label: string): readonly string[] {
  return labelSegments(label);
}

export async function readNoteWithRevision(root: StorageRoot, label: string): Promise<NoteText> {
  return backendFor(root).readNoteWithRevision(root, label, noteSegments(label));
}

export async function readNoteRevision(root: StorageRoot, label: string): Promise<string | null> {
  return backendFor(root).readNoteRevision(root, label, noteSegments(label));
}

/** Writes a note; with `expectedRevision` the write fails with NoteConflictError when the file changed. */
export async function writeNoteFile(
  root: StorageRoot,
  label: string,
  contents: string,
  expectedRevision: string | null,
): Promise<NoteWriteResult> {
  return backendFor(root).writeNoteFile(root, label, noteSegments(label), contents, expectedRevision);
}

function markdownSegments(label: string): readonly string[] {
  const segments = noteSegments(label);
  if (segments.length === 0 || !isMarkdownName(segments[segments.length - 1]))
    throw new InvalidPathError(segments);
  return segments;
}

/**
 * Removes exactly one Markdown file, only while it is the version seen at `expectedRevision`
 * (null: no check); NoteConflictError otherwise, with the file left. A folder is never removed.
 */
export async function deleteNoteFile(
  root: StorageRoot,
  label: string,
  expectedRevision: string | null,
): Promise<void> {
  await backendFor(root).deleteNoteFile(root, label, markdownSegments(label), expectedRevision);
}

/**
 * Moves a note to a free label in one checked step, trying the next free label while one is
 * taken; the old file must still be the version seen at `expectedRevision`.
 */
export async function moveNoteFile(
  root: StorageRoot,
  from: string,
  to: string,
  expectedRevision: string | null,
  nextPath?: NextPath,
): Promise<NoteWriteResult> {
  const backend = backendFor(root);
  const fromSegments = markdownSegments(from);
  let candidate = to;
  for (let attempt = 0; ; attempt++) {
    try {
      return await backend.moveNoteFile(
        root,
        from,
        candidate,
        { from: fromSegments, to: markdownSegments(candidate) },
        expectedRevision,
      );
    } catch (error) {
      if (!isNoteTargetTakenError(error) || !nextPath || attempt >= MAX_NAME_ATTEMPTS) throw error;
      candidate = nextPath(candidate);
    }
  }
}

/** Gives another free label when `taken` turned out to exist on disk already. */
export type NextPath = (taken: string) => string;

const MAX_NAME_ATTEMPTS = 100;

/**
 * Writes a note at a label that should be free. A file that appeared there
 * since the last scan is never overwritten: with `nextPath` the next free
 * label is tried, without it the write fails.
 */
export async function writeNewNoteFile(
  root: StorageRoot,
  label: string,
  contents: string,
  nextPath?: NextPath,
): Promise<NoteWriteResult> {
  let candidate = label;
  for (let attempt = 0; ; attempt++) {
    try {
      // An empty expected revision matches no existing file, so an existing file is a conflict.
      return await writeNoteFile(root, candidate, contents, "");
    } catch (error) {
      if (!isNoteConflictError(error) || !nextPath || attempt >= MAX_NAME_ATTEMPTS) throw error;
      candidate = nextPath(candidate);
    }
  }
}

export type SaveOutcome = NoteWriteResult;

const sameIgnoringCase = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/**
 * Saves a note, possibly under a new label: the text is written at the old label against
 * `expectedRevision`, then the file moves in one checked step against the revision that write
 * replied. The old file is never removed by name, so an edit that lands in between is kept:
 * the move is refused and the note stays where it was, with the text saved.
 */
export async function saveNoteAt(
  root: StorageRoot,
  oldPath: string,
  newPath: string,
  contents: string,
  expectedRevision: string | null,
  nextPath?: NextPath,
): Promise<SaveOutcome> {
  const written = await writeNoteFile(root, oldPath, contents, expectedRevision);
  if (oldPath === newPath) return written;
  if (sameIgnoringCase(oldPath, newPath)) {
    // On a file system that ignores case both labels name one file: rename through a neutral name.
    const backend = backendFor(root);
    try {
      await backend.renameNoteCase(root, noteSegments(oldPath), noteSegments(newPath));
    } catch (error) {
      // Another file holds the new name: the note moves to the next free one instead.
      if (!isNoteConflictError(error) || !nextPath) throw error;
      return moveNoteFile(root, oldPath, nextPath(newPath), written.revision, nextPath);
    }
    const revision = (await readNoteRevision(root, newPath)) ?? written.revision;
    return { path: newPath, revision };
  }
  return moveNoteFile(root, oldPath, newPath, written.revision, nextPath);
}

/**
 * A note as it is on disk before the page rewrites it, or null when the file is gone; other
 * read failures reject. It is the note read, so text that is not UTF-8 comes back `lossy`.
 */
export async function readNoteForRewrite(root: StorageRoot, label: string): Promise<NoteText | null> {
  try {
    return await readNoteWithRevision(root, label);
  } catch (error) {
    if ((await readNoteRevision(root, label)) === null) return null;
    throw error;
  }
}
