// Reply and argument records of the native commands, as the native side sends them.

export interface WorkspaceApprovalResult {
  path: string;
  name: string;
  sidecarPath: string;
}

export interface NoteWriteResult {
  path: string;
  revision: string;
}

/** One note as the native read gives it: `lossy` when its bytes were not valid UTF-8 (then decoded with U+FFFD). */
export interface NoteReadResult {
  text: string;
  revision: string;
  lossy?: true;
}

/** A note of a batched read: its text, or the message its own read failed with. */
/** One of the page's data files as the native read gives it: its text and the revision of those bytes. */
export interface WorkspaceFileRead {
  text: string;
  revision: string;
}

export type NoteBatchEntry = NoteReadResult | { error: string };

/**
 * A note as the compact index gives it: the note's head (its front-matter block, or its
 * first line when it has none, capped at a few KB) instead of its text. `complete` when the
 * head is the whole text; `size` is the file's, in bytes.
 */
export interface NoteIndexEntry {
  path: string;
  revision: string;
  size: number;
  lossy?: true;
  head: string;
  complete?: true;
}

/** The walk of `scanWorkspaceNotes` with every note found summarised, in the walk's order. */
export interface NoteIndex {
  folders: string[];
  truncated: boolean;
  unreadable?: UnreadableFolder[];
  /** A note whose read failed carries the message `readWorkspaceNotes` gives for it. */
  notes: (NoteIndexEntry | { path: string; error: string })[];
}

/** The note files and folders of the approved workspace, as labels, in no particular order. */
export interface WorkspaceNoteScan {
  folders: string[];
  files: string[];
  truncated: boolean;
  /** Folders below the root that could not be listed; absent when every one was. */
  unreadable?: UnreadableFolder[];
}

export interface UnreadableFolder {
  path: string;
  error: string;
}

export interface DeletionPreview {
  isDirectory: boolean;
  fileCount: number;
  directoryCount: number;
}

export interface SyncReminderItem {
  listId: string;
  listTitle: string;
  listDate: string;
  taskId: string;
  taskTitle: string;
  taskTime: string;
  checked: boolean;
  reminderEnabled: boolean;
}

export type ReminderState = "scheduled" | "delivered" | "dismissed" | "cancelled";

export interface TaskReminderRecord {
  id: string;
  taskId: string;
  listId: string;
  taskTitle: string;
  listTitle: string;
  date: string;
  time: string;
  triggerAtUtc: string;
  state: ReminderState;
  deliveredAt: string | null;
  dismissedAt: string | null;
  isOverdueNotice: boolean;
}

export interface KeyStatus {
  saved: boolean;
  masked: string | null;
}

export interface KeyTestResult {
  ok: true;
}

export interface ToolCall {
  callId: string;
  name: string;
  arguments: string;
}

export interface Usage {
  inputTokens: number;
  outputTokens: number;
  totalTokens: number;
}

export interface TextResult {
  text: string;
  toolCalls: ToolCall[];
  model: string;
  responseId: string | null;
  usage: Usage;
  cancelled: boolean;
}

export interface ImageResult {
  base64: string;
  mimeType: string;
  model: string;
  requestId: string | null;
}

export interface StreamDelta {
  text: string;
}

export type OpenAiErrorKind =
  | "authentication"
  | "access"
  | "verification"
  | "model"
  | "rateLimit"
  | "billing"
  | "contentPolicy"
  | "request"
  | "provider"
  | "network"
  | "local";

export interface OpenAiError {
  kind: OpenAiErrorKind;
  message: string;
  requestId: string | null;
  status: number | null;
}

/** A rejection of a command: the synchronous commands reject with plain text. */
export type CommandError = string;
/** The asynchronous AI commands reject with an object, or with text when an argument is refused. */
export type AiCommandError = OpenAiError | string;

export function isOpenAiError(value: unknown): value is OpenAiError {
  return (
    typeof value === "object" &&
    value !== null &&
    typeof (value as { kind?: unknown }).kind === "string" &&
    typeof (value as { message?: unknown }).message === "string"
  );
}

export type BaseDirectory = "config" | "data" | "localData" | "cache" | "log";

export interface DirEntry {
  name: string;
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  directory?: boolean;
  multiple?: boolean;
  recursive?: boolean;
  title?: string;
  filters?: DialogFilter[];
}
