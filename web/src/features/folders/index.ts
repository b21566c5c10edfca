export {
  buildNoteTree,
  sortByUpdatedDesc,
  folderOfPath,
  type NoteFolder,
  type NoteTree,
  type TreeNote,
} from "./noteTree";
export { FolderRow, type FolderAction } from "./FolderRow";
export { FolderActionDialog, FOLDER_CHANGED_EVENT, type FolderChangedDetail } from "./FolderActionDialog";
export { WorkspaceStatusScreen } from "./WorkspaceStatusScreen";
export { displayLabel, folderLabels, workspaceName } from "./labels";
export { IncrementalList, focusRowOf, useRovingList } from "@/components/roving-list";
