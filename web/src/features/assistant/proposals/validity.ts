import type { Proposal } from "./types";

// Stored proposals come back from a file anyone can edit, so every field is checked before use.

type Fields = Record<string, unknown>;

const isText = (value: unknown): value is string => typeof value === "string";
export const isName = (value: unknown): boolean => isText(value) && value.trim() !== "";

export function isValidFolder(value: unknown): boolean {
  if (!isText(value)) return false;
  if (value === "") return true;
  if (value.trim() === "" || value.startsWith("/") || value.includes("\\")) return false;
  return value.split("/").every((segment) => segment !== "." && segment !== "..");
}

export const isValidPath = (value: unknown): boolean => isName(value) && isValidFolder(value);

/** "YYYY-MM-DD" naming a real calendar day. */
export function isValidDate(value: unknown): value is string {
  if (!isText(value)) return false;
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

/** "HH:mm" on a 24-hour clock, two digits each. */
export const isValidTime = (value: unknown): value is string =>
  isText(value) && /^([01]\d|2[0-3]):[0-5]\d$/.test(value);

const isObject = (value: unknown): value is Fields =>
  value !== null && typeof value === "object" && !Array.isArray(value);

const isNewItem = (value: unknown): boolean =>
  isObject(value) && isName(value.content) && typeof value.checked === "boolean" && isValidTime(value.time);
const isTickItem = (value: unknown): boolean =>
  isObject(value) && isName(value.content) && typeof value.checked === "boolean";

const arrayOf = (value: unknown, check: (item: unknown) => boolean): boolean =>
  Array.isArray(value) && value.every(check);

/** An optional field counts as present whenever the key is there, null included. */
const optional = (fields: Fields, key: string, check: (value: unknown) => boolean): boolean =>
  !(key in fields) || check(fields[key]);

const isPrimitive = (value: unknown): boolean =>
  value === null || ["string", "number", "boolean"].includes(typeof value);

/** A snapshot restores what the list held, so it takes any stored value of the keys it records. */
const isListSnapshot = (value: unknown): boolean =>
  isObject(value) &&
  optional(value, "title", isPrimitive) &&
  optional(value, "date", isPrimitive) &&
  optional(value, "time", isPrimitive) &&
  optional(value, "items", Array.isArray);

const RULES: Record<Proposal["kind"], (p: Fields) => boolean> = {
  edit_note: (p) => isValidPath(p.path) && isText(p.before) && isText(p.after),
  create_note: (p) => isValidPath(p.path) && isName(p.title) && isValidFolder(p.folder) && isText(p.content),
  delete_note: (p) => isValidPath(p.path),
  create_todo_list: (p) =>
    isName(p.title) && isValidDate(p.date) && isValidTime(p.time) && arrayOf(p.items, isNewItem),
  update_todo_list: (p) =>
    isName(p.listId) &&
    isName(p.listTitle) &&
    optional(p, "title", isName) &&
    optional(p, "date", isValidDate) &&
    optional(p, "time", isValidTime) &&
    optional(p, "addItems", (items) => arrayOf(items, isNewItem)) &&
    optional(p, "setChecked", (items) => arrayOf(items, isTickItem)),
  delete_todo_list: (p) => isName(p.listId) && isName(p.listTitle),
  restore_todo_list: (p) =>
    isName(p.listId) &&
    isName(p.listTitle) &&
    isListSnapshot(p.snapshot),
  create_calendar_entry: (p) =>
    isValidPath(p.path) &&
    isName(p.title) &&
    isValidDate(p.date) &&
    isValidTime(p.time) &&
    isText(p.content) &&
    isValidFolder(p.folder),
  update_calendar_entry: (p) =>
    isValidPath(p.path) &&
    isValidDate(p.fromDate) &&
    isValidTime(p.fromTime) &&
    isValidDate(p.date) &&
    isValidTime(p.time),
  place_board_image: (p) =>
    isName(p.boardId) && isName(p.boardName) && isName(p.prompt) && isName(p.model) && isName(p.size),
  remove_board_item: (p) => isName(p.boardId) && isName(p.boardName) && isName(p.itemId),
};

export function isValidProposal(value: unknown): value is Proposal {
  if (!isObject(value) || typeof value.kind !== "string" || !Object.hasOwn(RULES, value.kind)) return false;
  return RULES[value.kind as Proposal["kind"]](value);
}
