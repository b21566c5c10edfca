export {
  buildNoteTree,
  sortByUpdatedDesc,
  folderOfPath,
  type NoteFolder,
  type NoteTree,
  type TreeNote,
} from "./noteTree";
export { EmptyFolderLine, FolderRow, type FolderAction } from "./FolderRow";
export {
  isNavigable,
  noteRowKey,
  resultRows,
  sectionsOf,
  treeRows,
  type NoteListRow,
  type RowKind,
  type RowSection,
} from "./noteRows";
export { FolderActionDialog, FOLDER_CHANGED_EVENT, type FolderChangedDetail } from "./FolderActionDialog";
export { WorkspaceStatusScreen } from "./WorkspaceStatusScreen";
export { displayLabel, folderLabels, workspaceName } from "./labels";
export { focusRowOf } from "@/components/roving-list";
