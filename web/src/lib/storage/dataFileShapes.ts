import { CONVERSATION_ENVELOPE, TAG_LIST, TODO_LISTS, VISION_BOARDS } from "./dataRecords";
import {
  FILES,
  pruneConversations,
  viewStateOf,
  folderLabels,
  type BlockGroup,
  type ConversationEnvelope,
  type ConversationMap,
} from "./pageFiles";
import { mergeRecords, recordsOfArray, recordsOfObject, sameJSON, type KeyedRecord } from "./recordMerge";
import { readRecords, type Shape } from "./recordShapes";

// How each page data file splits into records by id, and which of them another device may change.

export const fileLabel = (segments: readonly string[]) => segments.join("/");

/** How a page file splits into records by id and is put together again. */
export interface FileShape {
  records(value: unknown): KeyedRecord[];
  build(records: readonly KeyedRecord[]): unknown;
  /** Whether a parsed file has this shape at all; one that has not is never merged into. */
  holds?(value: unknown): boolean;
}

export const LIST_FILE: FileShape = {
  records: recordsOfArray,
  build: (records) => records.map(([, value]) => value),
  holds: Array.isArray,
};

export const CONVERSATION_FILE: FileShape = {
  records: (value) => recordsOfObject((value as Partial<ConversationEnvelope> | null)?.conversations),
  build: (records) => pruneConversations(Object.fromEntries(records) as ConversationMap),
  holds: (value) => {
    const conversations = (value as { conversations?: unknown } | null)?.conversations;
    return typeof conversations === "object" && conversations !== null && !Array.isArray(conversations);
  },
};

// The open folders are a set of labels: each one is a record of its own.
export const VIEW_STATE_FILE: FileShape = {
  records: (value) => folderLabels(value).map((label) => [label, true] as const),
  build: (records) => viewStateOf(records.map(([label]) => label)),
};

/** The page's data files that another device may change while the page shows them. */
export type SharedFile = "tags" | "visionBoards" | "todos" | "aiConversations";

export interface SharedFileSpec {
  segments: readonly string[];
  shape: FileShape;
  group?: BlockGroup;
  /** The records the file holds and what each must hold for the page to use it. */
  records: Shape;
}

export const SHARED_FILES: Record<SharedFile, SharedFileSpec> = {
  tags: { segments: FILES.tags, shape: LIST_FILE, group: "notes-bundle", records: TAG_LIST },
  visionBoards: {
    segments: FILES.visionBoards,
    shape: LIST_FILE,
    group: "notes-bundle",
    records: VISION_BOARDS,
  },
  todos: { segments: FILES.todos, shape: LIST_FILE, group: "todos", records: TODO_LISTS },
  aiConversations: {
    segments: FILES.aiConversations,
    shape: CONVERSATION_FILE,
    records: CONVERSATION_ENVELOPE,
  },
};

/**
 * A data file's content as the page's store holds it: without the records that do not fit.
 * Those stay out of the store and of the merge base, and go back into the file on every write.
 */
export function viewOf(spec: SharedFileSpec, value: unknown): unknown {
  return readRecords(spec.records, value).shown ?? value;
}

export const sharedSpecOf = (segments: readonly string[]): SharedFileSpec | undefined =>
  Object.values(SHARED_FILES).find((spec) => fileLabel(spec.segments) === fileLabel(segments));

/**
 * A page store that shows one data file's records: the other side's changes, found by a
 * write's merge or by reading the file again, are merged into what it holds now.
 */
export interface DataFileStore {
  /** The records the store holds now (as last drawn; used to keep a conflicting version aside). */
  current(): unknown;
  /**
   * Takes the other side's changes: `merge` turns what the store holds when it applies them into
   * the merged records, and gives back the same value when nothing changes.
   */
  adopt(merge: (current: unknown) => unknown): void;
}

/** What the other side changed from `before` to `after`, applied to whatever a store holds. */
export function otherSideChanges(
  shape: FileShape,
  before: unknown,
  after: unknown,
): (current: unknown) => unknown {
  return (current) => {
    const merged = shape.build(
      mergeRecords(shape.records(before), shape.records(current), shape.records(after)).records,
    );
    return sameJSON(merged, current) ? current : merged;
  };
}

/** A conflict copy of a data file that still holds versions the file does not have. */
export interface ConflictCopy {
  file: SharedFile;
  group?: BlockGroup;
  /** Root-relative path of the data file. */
  main: string;
  /** Root-relative path of the copy. */
  copy: string;
  /** How many records of the copy differ from the file's. */
  differing: number;
}

/** Of two versions of one conversation, the later updated one is the newer. */
export function newerConversation(mine: unknown, copied: unknown): number {
  const time = (value: unknown) => Number((value as { updatedAt?: unknown } | null)?.updatedAt) || 0;
  return time(copied) - time(mine);
}

/** The name of the copy kept beside `todos.json`, e.g. `todos.conflict-2026-12-16T14-40-00-000Z.json`. */
export function conflictCopyName(name: string, now: Date): string {
  const stamp = now.toISOString().replace(/[:.]/g, "-");
  const dot = name.lastIndexOf(".");
  return dot > 0 ? `${name.slice(0, dot)}.conflict-${stamp}${name.slice(dot)}` : `${name}.conflict-${stamp}`;
}
