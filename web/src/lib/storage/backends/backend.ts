import type { NoteWriteResult } from "@/lib/bridge";
import type { PermissionAnswer, StorageRoot } from "../types";

export interface ListedEntry {
  name: string;
  isFile: boolean;
  isDirectory: boolean;
}

export interface NoteText {
  contents: string;
  revision: string;
  /** The bytes were not valid UTF-8; `contents` holds U+FFFD in their place. */
  lossy?: true;
}

/** A page data file as read for a write against it. */
export interface DataFileText {
  /** Null when the file is missing. */
  text: string | null;
  /** What a write checks the file against ("" for a missing file); null where the back end keeps none. */
  revision: string | null;
}

/**
 * What each back end does for a root of its kind. Segments are checked by the
 * caller; a missing file or folder is null (or []), every other failure rejects.
 */
export interface StorageBackend<R extends StorageRoot> {
  ensurePath(root: R, segments: readonly string[]): Promise<void>;
  /** Replaces a file in one step: readers see the old or the new text, never a mix. */
  writeTextAtomic(root: R, segments: readonly string[], text: string): Promise<void>;
  writeBytes(root: R, segments: readonly string[], bytes: Uint8Array): Promise<void>;
  readText(root: R, segments: readonly string[]): Promise<string | null>;
  readBytes(root: R, segments: readonly string[]): Promise<Uint8Array | null>;
  list(root: R, segments: readonly string[]): Promise<ListedEntry[]>;
  /** Removes a file, or a folder with `recursive`; nothing when missing. */
  remove(root: R, segments: readonly string[], recursive: boolean): Promise<void>;
  requestReadWritePermission(root: R): Promise<PermissionAnswer>;
  directoryExists(root: R): Promise<boolean>;

  /** A page data file with the revision of the text read. */
  readDataFile(root: R, segments: readonly string[]): Promise<DataFileText>;
  /**
   * Replaces a data file unless it changed since it was read at `expectedRevision`
   * (null: no check); rejects with DataFileChangedError then. A back end without
   * revisions writes without a check.
   */
  writeDataFile(
    root: R,
    segments: readonly string[],
    text: string,
    expectedRevision: string | null,
  ): Promise<void>;

  readNoteWithRevision(root: R, label: string, segments: readonly string[]): Promise<NoteText>;
  readNoteRevision(root: R, label: string, segments: readonly string[]): Promise<string | null>;
  /** Rejects with the native text, or with NoteConflictError on a revision mismatch. */
  writeNoteFile(
    root: R,
    label: string,
    segments: readonly string[],
    contents: string,
    expectedRevision: string | null,
  ): Promise<NoteWriteResult>;
  /**
   * Moves a note to another label unless the old file changed since it was seen at
   * `expectedRevision` (null: no check): NoteConflictError or NoteRemovedError then, with
   * nothing moved; NoteTargetTakenError when a file holds the new label (never replaced).
   */
  moveNoteFile(
    root: R,
    from: string,
    to: string,
    segments: { from: readonly string[]; to: readonly string[] },
    expectedRevision: string | null,
  ): Promise<NoteWriteResult>;
  /** Removes a note only while it is the version seen at `expectedRevision`; a gone note is success. */
  deleteNoteFile(
    root: R,
    label: string,
    segments: readonly string[],
    expectedRevision: string | null,
  ): Promise<void>;
  /** Moves a note file to a name that differs only in letter case. */
  renameNoteCase(root: R, from: readonly string[], to: readonly string[]): Promise<void>;
}

export function temporaryName(name: string): string {
  // No leading dot: the shell's scope refuses dot names below the per-user folders.
  return `${name}.${Date.now()}-${Math.random().toString(36).slice(2, 8)}.plumea-tmp`;
}
