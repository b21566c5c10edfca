export { NoteEditor, SAVE_ACTIVE_NOTE_EVENT, SAVE_NOTE_AS_EVENT, type NoteEditorProps } from "./NoteEditor";
export { flushAllPendingSaves } from "./save/saveRegistry";
export { useLatest } from "./useLatest";
