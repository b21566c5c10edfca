import type { NoteWriteResult } from "@/lib/bridge";
import { backendFor } from "./directoryStore";
import type { NoteText } from "./backends/backend";
import { isNoteConflictError, NoteConflictError, NoteRemovedError } from "./errors";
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

/** Removes exactly one Markdown file; a folder is never removed through this. */
export async function deleteNoteFile(root: StorageRoot, label: string): Promise<void> {
  const segments = noteSegments(label);
  if (segments.length === 0 || !isMarkdownName(segments[segments.length - 1]))
    throw new InvalidPathError(segments);
  await backendFor(root).remove(root, segments, false);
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

export interface SaveOutcome extends NoteWriteResult {
  /** Set when the note moved but its old file could not be removed. */
  staleOldPath?: { path: string; message: string };
}

const sameIgnoringCase = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/**
 * Saves a note, possibly under a new label. The old file is checked against
 * `expectedRevision` first; the new one is written, then the old one removed.
 */
export async function saveNoteAt(
  root: StorageRoot,
  oldPath: string,
  newPath: string,
  contents: string,
  expectedRevision: string | null,
  nextPath?: NextPath,
): Promise<SaveOutcome> {
  if (oldPath === newPath) return writeNoteFile(root, newPath, contents, expectedRevision);
  const backend = backendFor(root);
  if (sameIgnoringCase(oldPath, newPath)) {
    // On a file system that ignores case both labels name one file: writing the
    // new one and removing the old one would delete the note. Write in place, then rename.
    const written = await writeNoteFile(root, oldPath, contents, expectedRevision);
    try {
      await backend.renameNoteCase(root, noteSegments(oldPath), noteSegments(newPath));
    } catch (error) {
      // Another file holds the new name: the note moves to the next free one instead.
      if (!isNoteConflictError(error) || !nextPath) throw error;
      return moveToNewFile(root, oldPath, nextPath(newPath), contents, nextPath);
    }
    const revision = (await readNoteRevision(root, newPath)) ?? written.revision;
    return { path: newPath, revision };
  }
  if (expectedRevision !== null) {
    const current = await readNoteRevision(root, oldPath);
    if (current === null && expectedRevision !== "") throw new NoteRemovedError(oldPath);
    if (current !== null && current !== expectedRevision) throw new NoteConflictError(oldPath);
  }
  return moveToNewFile(root, oldPath, newPath, contents, nextPath);
}

async function moveToNewFile(
  root: StorageRoot,
  oldPath: string,
  newPath: string,
  contents: string,
  nextPath?: NextPath,
): Promise<SaveOutcome> {
  const written = await writeNewNoteFile(root, newPath, contents, nextPath);
  try {
    await deleteNoteFile(root, oldPath);
    return written;
  } catch (error) {
    return {
      ...written,
      staleOldPath: { path: oldPath, message: error instanceof Error ? error.message : String(error) },
    };
  }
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
