import type { Note, NoteChanges, NoteInput, Tag, UpdateOptions } from "@/lib/storage";
import type { OpenNoteState } from "@/lib/storage/openNote";

/** The editor's fields as handed to a save. */
export interface SaveSnapshot {
  title: string;
  content: string;
  tags: Tag[];
  isPinned: boolean;
  isStarred: boolean;
}

export type SaveStatus = "not-saved" | "saved" | "unsaved" | "saving" | "error" | "conflict" | "removed";

export interface ToastRequest {
  title: string;
  description?: string;
  variant?: "destructive";
}

/** What the controller needs from the store, the editor and the page around it. */
export interface SaveControllerDeps {
  addNote(input: NoteInput): Promise<Note>;
  updateNote(id: string, changes: NoteChanges, options?: UpdateOptions): Promise<Note | null>;
  reloadNote(id: string): Promise<Note | null>;
  /** The note's revision on disk now: null when the file is gone, undefined for an unknown note. */
  noteRevisionOnDisk(id: string): Promise<string | null | undefined>;
  /** Lets a note removed outside go from the page, writing nothing. */
  forgetNote(id: string): void;
  onSave?(note: Note): void;
  replaceWithDiskNote(note: Note): void;
  adoptExternalIdentity(note: Note): void;
  /** Pin and star written elsewhere (the notes list) for the open note. */
  adoptExternalMarks(note: Note): void;
  toast(request: ToastRequest): void;
  /** Copies the file on disk aside before a forced write, where the native side does not. */
  backUpBeforeOverwrite(note: Note): Promise<void>;
  /** False once the page works in another folder than the one this editor was opened in. */
  isSameRoot(): boolean;
  /** Keeps the open note's unsaved text in the page's storage (null: nothing to keep). */
  keepDraft?(model: OpenNoteState | null): void;
}

export interface SaveControllerInputs {
  note: Note | undefined;
  isNew: boolean;
  directory: string;
  autoSave: boolean;
  snapshot: SaveSnapshot;
}

export interface SaveControllerView {
  status: SaveStatus;
  isSaving: boolean;
  hasConflict: boolean;
  conflictPath: string;
  /** The note's file was removed outside: the user keeps the note or lets it go. */
  isRemoved: boolean;
  /** The editor shows text that is not on disk. */
  isDirty: boolean;
}
