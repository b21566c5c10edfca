import { Channel } from "./channel";
import { requireShell } from "./shell";
import type {
  BaseDirectory,
  DeletionPreview,
  ImageResult,
  NoteBatchEntry,
  NoteIndex,
  NoteReadResult,
  KeyStatus,
  KeyTestResult,
  NoteWriteResult,
  StreamDelta,
  SyncReminderItem,
  TaskReminderRecord,
  TextResult,
  WorkspaceApprovalResult,
  WorkspaceFileRead,
  WorkspaceNoteScan,
} from "./types";

type NoArgs = Record<string, never>;

interface TextRequest {
  model: string;
  input: unknown[];
  instructions?: string | null;
  tools?: unknown[] | null;
  maxOutputTokens?: number | null;
}

/**
 * The program's own commands: argument object and reply of each. Commands in
 * `AiCommand` reject with an `OpenAiError` (or a text for a refused argument);
 * every other command rejects with a text.
 */
export interface CommandMap {
  approve_workspace: { args: { path: string; baseDir?: "data" }; reply: WorkspaceApprovalResult };
  forget_workspace: { args: NoArgs; reply: null };
  write_workspace_note: {
    args: { relativePath: string; contents: string; expectedRevision?: string | null };
    reply: NoteWriteResult;
  };
  workspace_note_revision: { args: { relativePath: string }; reply: string | null };
  move_workspace_note: {
    args: { fromPath: string; toPath: string; expectedRevision: string | null };
    reply: NoteWriteResult;
  };
  delete_workspace_note: { args: { relativePath: string; expectedRevision: string | null }; reply: null };
  scan_workspace_notes: { args: NoArgs; reply: WorkspaceNoteScan };
  read_workspace_note: { args: { relativePath: string }; reply: NoteReadResult };
  read_workspace_notes: { args: { relativePaths: string[] }; reply: NoteBatchEntry[] };
  index_workspace_notes: { args: NoArgs; reply: NoteIndex };
  open_note_bodies: { args: { relativePaths: string[] }; reply: { url: string } };
  read_workspace_file: {
    args: { root: string; baseDir?: BaseDirectory; relativePath: string };
    reply: WorkspaceFileRead | null;
  };
  write_workspace_file: {
    args: {
      root: string;
      baseDir?: BaseDirectory;
      relativePath: string;
      contents: string;
      expectedRevision?: string | null;
    };
    reply: NoteWriteResult;
  };
  create_workspace_directory: { args: { relativePath: string }; reply: string };
  rename_workspace_entry: { args: { relativePath: string; newName: string }; reply: string };
  move_workspace_entry: { args: { relativePath: string; destinationDirectory: string }; reply: string };
  delete_workspace_entry: { args: { relativePath: string }; reply: null };
  preview_workspace_deletion: { args: { relativePath: string }; reply: DeletionPreview };
  sync_todo_reminders: { args: { items: SyncReminderItem[] }; reply: TaskReminderRecord[] };
  get_reminder_records: { args: NoArgs; reply: TaskReminderRecord[] };
  dismiss_reminder: { args: { reminderId: string }; reply: null };
  openai_key_status: { args: NoArgs; reply: KeyStatus };
  openai_save_key: { args: { key: string }; reply: KeyStatus };
  openai_delete_key: { args: NoArgs; reply: KeyStatus };
  openai_save_image: { args: { path: string; base64: string }; reply: string };
  openai_cancel_stream: { args: { streamId: string }; reply: null };
  openai_test_key: { args: NoArgs; reply: KeyTestResult };
  openai_generate_text: { args: TextRequest; reply: TextResult };
  openai_stream_text: {
    args: TextRequest & { streamId: string; onDelta: Channel<StreamDelta> };
    reply: TextResult;
  };
  openai_generate_image: {
    args: { model: string; prompt: string; size?: string | null; quality?: string | null };
    reply: ImageResult;
  };
}

export type CommandName = keyof CommandMap;
export type CommandArgs<K extends CommandName> = CommandMap[K]["args"];
export type CommandReply<K extends CommandName> = CommandMap[K]["reply"];
export type AiCommand =
  "openai_test_key" | "openai_generate_text" | "openai_stream_text" | "openai_generate_image";

// Commands without arguments may be called without an argument object.
type ArgsParameter<K extends CommandName> =
  CommandArgs<K> extends NoArgs ? [args?: CommandArgs<K>] : [args: CommandArgs<K>];

/**
 * Calls one of the program's own commands. The promise rejects with exactly
 * what the native side failed with: a text, or an `OpenAiError` for `AiCommand`s.
 */
export function invoke<K extends CommandName>(
  name: K,
  ...[args]: ArgsParameter<K>
): Promise<CommandReply<K>> {
  return invokeRaw(name, (args ?? {}) as Record<string, unknown>) as Promise<CommandReply<K>>;
}

/** Sends any named call through the shell; channels travel as their reference text. */
export function invokeRaw(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  let shell;
  try {
    shell = requireShell();
  } catch (error) {
    return Promise.reject(error);
  }
  const sent: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    sent[key] = value instanceof Channel ? value.reference : value;
  }
  return shell.invoke(name, sent);
}
