// Window events the note store sends, so other stores can follow a note.

export const NOTE_PATH_CHANGED = "plumea:note-path-changed";
export const NOTE_DELETED = "plumea:note-deleted";

export interface NotePathChangedDetail {
  from: string;
  to: string;
}

export interface NoteDeletedDetail {
  path: string;
}

export function emitNotePathChanged(from: string, to: string): void {
  window.dispatchEvent(new CustomEvent<NotePathChangedDetail>(NOTE_PATH_CHANGED, { detail: { from, to } }));
}

export function emitNoteDeleted(path: string): void {
  window.dispatchEvent(new CustomEvent<NoteDeletedDetail>(NOTE_DELETED, { detail: { path } }));
}
