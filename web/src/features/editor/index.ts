export { SAVE_ACTIVE_NOTE_EVENT, SAVE_NOTE_AS_EVENT, type NoteEditorProps } from "./NoteEditor";
export { NoteEditor } from "./NoteEditorGate";
export { installQuitGuard } from "./save/quitGuard";
export { useLatest } from "./useLatest";
export { QuitHeldDialog } from "./QuitHeldDialog";
