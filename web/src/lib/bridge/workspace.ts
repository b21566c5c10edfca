import { invoke } from "./commands";
import { parseNoteBodies } from "./noteBodies";
import type {
  BaseDirectory,
  DeletionPreview,
  NoteBatchEntry,
  NoteIndex,
  NoteReadResult,
  NoteWriteResult,
  WorkspaceApprovalResult,
  WorkspaceFileRead,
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

/** Every note of the workspace with its head instead of its text, from one native walk. */
export const indexWorkspaceNotes = (): Promise<NoteIndex> => invoke("index_workspace_notes", {});

/**
 * The address of one fetch of these notes' bodies (at most 5000), read when it is fetched,
 * within a minute and once only; `parseNoteBodies` turns the fetched bytes into entries
 * shaped as `readWorkspaceNotes` answers. Fetch it from the page's own documents with the
 * default referrer policy: a fetch that names no address of the page is answered 404.
 */
export const openNoteBodies = async (relativePaths: string[]): Promise<string> =>
  (await invoke("open_note_bodies", { relativePaths })).url;

export { parseNoteBodies };

/**
 * The notes' bodies as `readWorkspaceNotes` answers, fetched as raw UTF-8 instead of
 * escaped text in a reply. Rejects with the native text when the read cannot be opened,
 * and with an error naming the status when the fetch is refused.
 */
export async function readNoteBodies(relativePaths: string[]): Promise<NoteBatchEntry[]> {
  const response = await fetch(await openNoteBodies(relativePaths), { cache: "no-store" });
  if (!response.ok) throw new Error(`The notes' bodies could not be fetched (status ${response.status}).`);
  return parseNoteBodies(new Uint8Array(await response.arrayBuffer()));
}

export const writeWorkspaceNote = (
  relativePath: string,
  contents: string,
  expectedRevision: string | null,
): Promise<NoteWriteResult> => invoke("write_workspace_note", { relativePath, contents, expectedRevision });

/**
 * Moves one note to another label in one rename that never replaces a file, after checking
 * that the old file still has `expectedRevision` (null: no check). Refused with nothing moved:
 * "… changed outside Plumea …", "… was removed outside Plumea …", "{toPath} already exists.".
 * The reply's revision is the moved file's.
 */
export const moveWorkspaceNote = (
  fromPath: string,
  toPath: string,
  expectedRevision: string | null,
): Promise<NoteWriteResult> => invoke("move_workspace_note", { fromPath, toPath, expectedRevision });

/**
 * Removes one note only while it still has `expectedRevision` (null: no check); a changed file
 * stays and the call fails with "… changed outside Plumea …". A note already gone is success.
 */
export const deleteWorkspaceNote = async (
  relativePath: string,
  expectedRevision: string | null,
): Promise<void> => {
  await invoke("delete_workspace_note", { relativePath, expectedRevision });
};

/**
 * The folder a data-file command means: the approved workspace's path, or "workspace"
 * below the data folder for app storage. Any other folder is refused, so a write meant
 * for a folder the page has left never lands in the open one.
 */
export interface WorkspaceFolder {
  root: string;
  /** Only "data" is accepted. */
  baseDir?: BaseDirectory;
}

/** One of the page's data files (a `.json` name) with its revision; null when missing. */
export const readWorkspaceFile = (
  folder: WorkspaceFolder,
  relativePath: string,
): Promise<WorkspaceFileRead | null> => invoke("read_workspace_file", { ...folder, relativePath });

/**
 * Writes a data file against the revision it was read with: null replaces whatever is
 * there, "" creates it only where nothing is. A change since is refused with
 * "… changed outside Plumea …" (or kept beside the file when it landed during the write).
 */
export const writeWorkspaceFile = (
  folder: WorkspaceFolder,
  relativePath: string,
  contents: string,
  expectedRevision: string | null,
): Promise<NoteWriteResult> =>
  invoke("write_workspace_file", { ...folder, relativePath, contents, expectedRevision });
