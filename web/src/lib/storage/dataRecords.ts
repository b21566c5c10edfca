// One shape per kind of record in the page's data files: what a record must hold for the page to
// show it, sync it and change it. Keys the page does not know are kept; a record that lacks what
// the page reads, or holds it in another type, does not fit.

import { isValidProposal } from "@/features/assistant/proposals/validity";
import { MESSAGE_ROLES } from "@/features/assistant/types";
import {
  addTally,
  finiteNumber,
  flag,
  isPlainObject,
  isUnfit,
  oneOf,
  optional,
  record,
  recordId,
  recordList,
  recordMap,
  satisfying,
  text,
  UNFIT,
  type RecordKind,
  type Shape,
  type Tally,
} from "./recordShapes";

const TODO_SUB_ITEM = record({
  id: recordId,
  content: text,
  checked: optional(flag),
  time: optional(text),
  reminderEnabled: optional(flag),
});

const TODO_ITEM = record({
  id: recordId,
  content: text,
  checked: optional(flag),
  time: optional(text),
  reminderEnabled: optional(flag),
  subItems: optional(recordList("todoSubItem", TODO_SUB_ITEM)),
});

const TODO_LIST = record({
  id: recordId,
  title: optional(text),
  date: optional(text),
  time: optional(text),
  items: optional(recordList("todoItem", TODO_ITEM)),
});

/** `todos.json`: a list of to-do lists, each with its items and their sub-tasks. */
export const TODO_LISTS: Shape = recordList("todoList", TODO_LIST);

const POINT = record({ x: finiteNumber, y: finiteNumber });
const SIZE = record({ width: finiteNumber, height: finiteNumber });

const BOARD_ITEM = record({
  id: recordId,
  type: oneOf("text", "image"),
  content: text,
  position: POINT,
  size: optional(SIZE),
  accentColor: optional(text),
});

const BOARD = record({
  id: recordId,
  name: text,
  items: optional(recordList("boardItem", BOARD_ITEM)),
});

/** `vision-boards.json`: a list of boards with their items. */
export const VISION_BOARDS: Shape = recordList("board", BOARD);

const TAG = record({ id: text, name: text, color: text });

/** `tags.json`: a list of tags. */
export const TAG_LIST: Shape = recordList("tag", TAG);

/** A stored assistant message the conversation panel can show. */
export function isStoredMessage(value: unknown): boolean {
  if (!isPlainObject(value)) return false;
  const { id, role, content, createdAt } = value;
  if (typeof id !== "string" || typeof content !== "string" || typeof createdAt !== "number") return false;
  if (!(MESSAGE_ROLES as readonly unknown[]).includes(role)) return false;
  return role !== "proposal" || isValidProposal(value.proposal);
}

const MESSAGES = recordList("message", satisfying(isStoredMessage));
const CONVERSATION_FIELDS = record({ updatedAt: optional(finiteNumber), messages: MESSAGES });

// A conversation none of whose messages can be shown is not shown at all: it counts as one.
const CONVERSATION: Shape = {
  read(value, tally) {
    const inner: Tally = {};
    const read = CONVERSATION_FIELDS.read(value, inner);
    if (isUnfit(read)) return read;
    const stored = (value as { messages: unknown[] }).messages;
    const kept = (read as { messages: unknown[] }).messages;
    if (stored.length > 0 && kept.length === 0) return UNFIT;
    addTally(tally, inner);
    return read;
  },
  restore: CONVERSATION_FIELDS.restore,
};

/** `ai-conversations.json`: the envelope mapping conversation keys to their messages. */
export const CONVERSATION_ENVELOPE: Shape = record({
  conversations: recordMap("conversation", CONVERSATION),
});

const NOUNS: Record<RecordKind, readonly [one: string, many: string]> = {
  todoList: ["to-do list", "to-do lists"],
  todoItem: ["to-do item", "to-do items"],
  todoSubItem: ["sub-task", "sub-tasks"],
  board: ["vision board", "vision boards"],
  boardItem: ["board item", "board items"],
  tag: ["tag", "tags"],
  conversation: ["assistant conversation", "assistant conversations"],
  message: ["assistant message", "assistant messages"],
};

/** "1 to-do item could not be read.", "2 to-do items could not be read." */
export function unreadableText(kind: RecordKind, count: number): string {
  const [one, many] = NOUNS[kind];
  return `${count} ${count === 1 ? one : many} could not be read.`;
}
