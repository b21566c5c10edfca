import { invoke } from "./commands";
import type {
  DeletionPreview,
  NoteBatchEntry,
  NoteReadResult,
  NoteWriteResult,
  WorkspaceApprovalResult,
  WorkspaceNoteScan,
} from "./types";

// Thin wrappers of the workspace commands; each rejects with the native text.

export const approveWorkspace = (path: string): Promise<WorkspaceApprovalResult> =>
  invoke("approve_workspace", { path });

/** Approves Plumea's own app-storage folder (`workspace` in the data folder), which needs no pick. */
export const approveAppStorage = (): Promise<WorkspaceApprovalResult> =>
  invoke("approve_workspace", { path: "workspace", baseDir: "data" });

export const forgetWorkspace = async (): Promise<void> => {
  await invoke("forget_workspace", {});
};

export const createWorkspaceDirectory = (relativePath: string): Promise<string> =>
  invoke("create_workspace_directory", { relativePath });

export const renameWorkspaceEntry = (relativePath: string, newName: string): Promise<string> =>
  invoke("rename_workspace_entry", { relativePath, newName });

export const moveWorkspaceEntry = (relativePath: string, destinationDirectory: string): Promise<string> =>
  invoke("move_workspace_entry", { relativePath, destinationDirectory });

export const deleteWorkspaceEntry = async (relativePath: string): Promise<void> => {
  await invoke("delete_workspace_entry", { relativePath });
};

export const previewWorkspaceDeletion = (relativePath: string): Promise<DeletionPreview> =>
  invoke("preview_workspace_deletion", { relativePath });

export const workspaceNoteRevision = (relativePath: string): Promise<string | null> =>
  invoke("workspace_note_revision", { relativePath });

export const scanWorkspaceNotes = (): Promise<WorkspaceNoteScan> => invoke("scan_workspace_notes", {});

export const readWorkspaceNote = (relativePath: string): Promise<NoteReadResult> =>
  invoke("read_workspace_note", { relativePath });

export const readWorkspaceNotes = (relativePaths: string[]): Promise<NoteBatchEntry[]> =>
  invoke("read_workspace_notes", { relativePaths });

export const writeWorkspaceNote = (
  relativePath: string,
  contents: string,
  expectedRevision: string | null,
): Promise<NoteWriteResult> => invoke("write_workspace_note", { relativePath, contents, expectedRevision });
