import { directoryStore } from "./directoryStore";
import type { Tag, VisionBoard } from "./noteTypes";
import type { StorageRoot } from "./types";

// The page's own files below a storage root, and the values they hold.

// Places of the page's own files below a storage root.
export const FILES = {
  viewState: [".plumea", "workspace.json"],
  todos: [".plumea", "todos.json"],
  visionBoards: [".plumea", "vision-boards.json"],
  aiConversations: [".plumea", "ai-conversations.json"],
  importMarker: [".plumea", "notes-migrated.json"],
  media: [".plumea", "media"],
  tags: ["data", "notes", "tags.json"],
  legacyTodos: ["data", "todos", "todos.json"],
  legacyVisionBoards: ["data", "vision-boards", "vision-boards.json"],
  legacyMedia: ["data", "media"],
  legacyBundle: ["data", "notes-bundle.json"],
  legacyNotes: ["data", "notes", "notes.json"],
} as const;

export const PREPARED_FOLDERS: readonly (readonly string[])[] = [
  ["data"],
  ["data", "notes"],
  ["data", "settings"],
  [".plumea"],
  [".plumea", "backups"],
  [".plumea", "media"],
];

export interface NotesBundle {
  tags: Tag[];
  visionBoards: VisionBoard[];
}

/** The tag list and boards as loaded. */
export interface LoadedNotesBundle extends NotesBundle {
  /** Entries of the tag list that are not tag records: they stay in the file and are not shown. */
  otherTagEntries: number;
}

/** A tag record as the page uses it: an id, a name and a colour, all texts. */
export function isTagRecord(value: unknown): value is Tag {
  if (!value || typeof value !== "object" || Array.isArray(value)) return false;
  const { id, name, color } = value as Record<string, unknown>;
  return typeof id === "string" && typeof name === "string" && typeof color === "string";
}

/** A file that parses but holds something other than the list it should: read, but not usable. */
export class NotAListError extends Error {
  constructor(file: string) {
    super(`${file} holds JSON that is not a list`);
    this.name = "NotAListError";
  }
}

export interface StoredConversation {
  updatedAt: number;
  messages: unknown[];
}

export type ConversationMap = Record<string, StoredConversation>;

export interface ConversationEnvelope {
  version: 1;
  conversations: ConversationMap;
}

export interface ImageSaveOptions {
  fileNamePrefix?: string;
  mimeType?: string;
}

/** A file that exists but could not be read: the page does not save over it. */
export interface BlockedFile {
  /** Which save is held back: "notes-bundle" (tags and boards) or "todos". */
  group: BlockGroup;
  /** Root-relative path of the file that could not be read. */
  file: string;
  reason: string;
}

export type BlockGroup = "notes-bundle" | "todos";

const MAX_CONVERSATIONS = 100;
const MAX_MESSAGES = 200;

export function pruneConversations(map: ConversationMap): ConversationEnvelope {
  const kept = Object.entries(map)
    .filter(([, conversation]) => Array.isArray(conversation.messages) && conversation.messages.length > 0)
    .sort(([, a], [, b]) => b.updatedAt - a.updatedAt)
    .slice(0, MAX_CONVERSATIONS);
  const conversations: ConversationMap = {};
  for (const [key, conversation] of kept) {
    conversations[key] = {
      updatedAt: conversation.updatedAt,
      messages: conversation.messages.slice(-MAX_MESSAGES),
    };
  }
  return { version: 1, conversations };
}

const IMAGE_EXTENSIONS: Record<string, string> = {
  "image/jpeg": "jpg",
  "image/png": "png",
  "image/webp": "webp",
  "image/gif": "gif",
};

export function generatedImageName(prefix: string | undefined, mimeType: string, now: number): string {
  const cleaned =
    (prefix ?? "ai-image")
      .toLowerCase()
      .trim()
      .replace(/[^a-z0-9]+/g, "-")
      .replace(/^-+|-+$/g, "") || "image";
  return `${cleaned}-${now}.${IMAGE_EXTENSIONS[mimeType] ?? "png"}`;
}

export interface WorkspaceViewState {
  version: 1;
  expandedDirectories: string[];
  lastActiveFile: null;
}

export async function readViewState(root: StorageRoot): Promise<WorkspaceViewState> {
  try {
    const stored = await directoryStore.readJSON(root, FILES.viewState);
    return { version: 1, expandedDirectories: folderLabels(stored), lastActiveFile: null };
  } catch (error) {
    console.error("Failed to read the workspace sidecar state", error);
    return { version: 1, expandedDirectories: [], lastActiveFile: null };
  }
}

export function folderLabels(stored: unknown): string[] {
  const folders = (stored as { expandedDirectories?: unknown } | null)?.expandedDirectories;
  return Array.isArray(folders) ? folders.filter((item): item is string => typeof item === "string") : [];
}

export function viewStateOf(expanded: Iterable<string>): WorkspaceViewState {
  const folders = [...expanded].filter((label) => label !== "").sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return { version: 1, expandedDirectories: folders, lastActiveFile: null };
}

export interface ImportMarker {
  version: 1;
  migratedAt: string;
  noteCount: number;
}
