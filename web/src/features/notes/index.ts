export { NotesPage } from "./NotesPage";
export { NotePage, notePagePath } from "./NotePage";
export { TagsPage } from "./TagsPage";
export { NotesList } from "./NotesList";
