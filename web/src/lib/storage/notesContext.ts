// The notes store's face to the page: what it holds and offers, and the hook that reaches it.
import { createContext, useContext } from "react";
import type { MigrationResult, PendingMigration } from "./legacyImport";
import type { NotesLoadProgress } from "./loadProgress";
import type { NoteFailure } from "./loadNotes";
import type { BoardItem, Note, Tag, VisionBoard } from "./noteTypes";
import type { NotesBundle } from "./sidecarFiles";

export type NotesStatus = "no-workspace" | "loading" | "ready" | "error";

export interface NoteInput {
  title?: string;
  content?: string;
  createdAt?: string;
  tags?: Tag[];
  isPinned?: boolean;
  isStarred?: boolean;
  /** Folder label, "" for the root. */
  directory?: string;
  /** The path the caller showed the user; the call fails when the note would land elsewhere. */
  expectedPath?: string;
  /**
   * A file brought in whole (an import) that starts with front matter: its title, tags, dates,
   * pin and star are read as a note file's, and every other key of its block stays as written.
   */
  fileText?: string;
}

export interface NoteChanges {
  title?: string;
  content?: string;
  tags?: Tag[];
  isPinned?: boolean;
  isStarred?: boolean;
  createdAt?: string;
  directory?: string;
}

export interface UpdateOptions {
  /** Write without the revision check (the user chose to keep the page's text). */
  force?: boolean;
  /**
   * The revision the caller last read or wrote itself. An editor passes it so that a rescan,
   * which refreshes the store's revisions from disk, cannot hide an outside edit from it.
   */
  expectedRevision?: string;
  /**
   * Write the note again after it was removed outside (the user chose to keep it), with the
   * front matter it had; a file that appeared at its place since is not replaced.
   */
  recreate?: boolean;
  /** The note as the editor knew it, for when a rescan dropped it from the list. */
  restoring?: Note;
}

export type PinResult = { ok: true } | { ok: false; reason: string };

export interface NotesContextValue {
  notes: Note[];
  /**
   * The notes as the list shows them: the same objects as long as only bodies arrive behind
   * it, so a note here may still be `bodyPending` when `notes` holds its text.
   */
  listedNotes: Note[];
  tags: Tag[];
  visionBoards: VisionBoard[];
  activeNote: Note | null;
  notesStatus: NotesStatus;
  notesError: string | null;
  noteFailures: NoteFailure[];
  /** Set when a moved note's old file could not be removed: the store follows the new file. */
  notesWarning: string | null;
  dismissNotesWarning(): void;
  /** How many notes the current load has read, for a progress line. */
  notesLoadProgress: NotesLoadProgress;
  reloadNotes(): void;
  /**
   * The note with its body: a note listed before its body arrived (`bodyPending`) is read
   * now. Null when no note has that id.
   */
  ensureNoteBody(id: string): Promise<Note | null>;
  /** Every note with its body, once those still to come have been read. */
  notesWithBodies(): Promise<Note[]>;
  pendingMigration: PendingMigration | null;
  runMigration(): Promise<MigrationResult | null>;
  dismissMigration(): void;
  addNote(input: NoteInput): Promise<Note>;
  addNotes(
    inputs: NoteInput[],
    directory?: string,
  ): Promise<{ created: Note[]; failures: { title: string; message: string }[] }>;
  /** Null when no note has that id; rejects with NoteConflictError when the file changed on disk. */
  updateNote(id: string, changes: NoteChanges, options?: UpdateOptions): Promise<Note | null>;
  moveNote(id: string, directory: string): Promise<Note | null>;
  reloadNote(id: string): Promise<Note | null>;
  /** The note's revision on disk now, null when its file is gone (undefined for an unknown id). */
  noteRevisionOnDisk(id: string): Promise<string | null | undefined>;
  /** Drops a note whose file was removed outside from the list, writing nothing. */
  forgetNote(id: string): void;
  deleteNote(id: string): Promise<void>;
  togglePin(id: string): Promise<PinResult>;
  toggleStar(id: string): Promise<void>;
  addTag(input: { name: string; color: string }): Tag;
  updateTag(id: string, changes: Partial<Omit<Tag, "id">>): void;
  deleteTag(id: string): Promise<void>;
  addVisionBoard(input: { name?: string; items?: BoardItem[] }): Promise<VisionBoard>;
  updateVisionBoard(id: string, changes: Partial<Omit<VisionBoard, "id">>): void;
  deleteVisionBoard(id: string): void;
  setActiveNote(note: Note | null): void;
  getCurrentBundle(): { notes: Note[]; tags: Tag[]; visionBoards: VisionBoard[] };
  persistBundle(bundle?: NotesBundle): Promise<void>;
}

export const PIN_LIMIT = 5;
export const NOTES_LOADED_MARK = "plumea:notes-loaded";
/** A user-timing mark once every listed note holds its body. */
export const NOTE_BODIES_LOADED_MARK = "plumea:note-bodies-loaded";
export const NotesContext = createContext<NotesContextValue | null>(null);

export function useNotes(): NotesContextValue {
  const value = useContext(NotesContext);
  if (!value) throw new Error("useNotes must be used within a NotesProvider");
  return value;
}
