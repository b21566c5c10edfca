import { format, isValid, parse } from "date-fns";
import type { SyncReminderItem } from "@/lib/bridge";
import { readRecords, TODO_LISTS } from "@/lib/storage";

/** One task. Records read from a file keep every key they had, known or not. */
export interface TodoItem {
  id: string;
  content: string;
  checked: boolean;
  /** "HH:mm", or "" for no time. */
  time: string;
  /** Missing means false (sub-tasks and assistant-made items carry none). */
  reminderEnabled?: boolean;
  /** Missing means none. */
  subItems?: TodoItem[];
  [key: string]: unknown;
}

/** One dated list of tasks. */
export interface TodoList {
  id: string;
  title: string;
  /** "YYYY-MM-DD", a calendar day in local time. */
  date: string;
  /** "HH:mm"; kept with the list, never shown on the To-Do page nor sent to the reminder engine. */
  time: string;
  items: TodoItem[];
  [key: string]: unknown;
}

export const DEFAULT_TIME = "12:00";
export const MIRROR_KEY = "plumea-todolists";

const DATE_PATTERN = "yyyy-MM-dd";

/** Today's date in local time (never the UTC day). */
export function todayLocal(now: Date = new Date()): string {
  return format(now, DATE_PATTERN);
}

export function formatLocalDate(day: Date): string {
  return format(day, DATE_PATTERN);
}

/** The local day of a "YYYY-MM-DD" text, or null when it is not a real date. */
export function parseListDate(text: unknown): Date | null {
  if (typeof text !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(text)) return null;
  const day = parse(text, DATE_PATTERN, new Date());
  return isValid(day) ? day : null;
}

/** A list's day in the given pattern; a missing or broken date is shown as stored, or "No date". */
export function formatListDate(text: unknown, pattern: string): string {
  const day = parseListDate(text);
  if (day) return format(day, pattern);
  return typeof text === "string" && text.trim() !== "" ? text : "No date";
}

/** A list's items; a list stored without an `items` array has none. */
export const itemsOf = <T>(list: { items: T[] }): T[] => (Array.isArray(list.items) ? list.items : []);
export const subItemsOf = (item: TodoItem): TodoItem[] => (Array.isArray(item.subItems) ? item.subItems : []);

/**
 * Lists as stored, or null when the stored value is not an array of lists. Records are taken
 * unchanged; lists, items and sub-tasks that are not of their shape cannot be shown and are
 * passed over (the storage layer keeps them in the file).
 */
export function readStoredLists(value: unknown): TodoList[] | null {
  return readRecords<TodoList[]>(TODO_LISTS, value).shown;
}

/** Every item of every list, in list and then item order, sub-tasks left out. */
export function toSyncReminderItems(lists: readonly TodoList[]): SyncReminderItem[] {
  return lists.flatMap((list) =>
    Array.isArray(list.items)
      ? list.items.map((item) => ({
          listId: String(list.id),
          listTitle: textOr(list.title, "Untitled List"),
          listDate: typeof list.date === "string" ? list.date : "",
          taskId: String(item.id),
          taskTitle: textOr(item.content, "Untitled Task"),
          taskTime: textOr(item.time, DEFAULT_TIME),
          checked: item.checked === true,
          reminderEnabled: item.reminderEnabled === true,
        }))
      : [],
  );
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === "string" && value !== "" ? value : fallback;
}

const hasTime = (item: TodoItem) => typeof item.time === "string" && item.time !== "";

/** Timed items first by their time text, then the untimed ones in list order; a copy. */
export function displayOrder(items: readonly TodoItem[]): TodoItem[] {
  const timed = items.filter(hasTime).sort((a, b) => (a.time < b.time ? -1 : a.time > b.time ? 1 : 0));
  return [...timed, ...items.filter((item) => !hasTime(item))];
}

/** An item's time for its row: "" for none; "h:mm a" in 12-hour mode when it reads as "HH:mm". */
export function formatItemTime(time: unknown, twelveHour: boolean): string {
  if (typeof time !== "string" || time === "") return "";
  if (!twelveHour) return time;
  const parsed = parse(time, "HH:mm", new Date(2000, 0, 1));
  return isValid(parsed) ? format(parsed, "h:mm a") : time;
}

/** Checked and all items of a list, sub-tasks not counted. */
export function progressOf(list: TodoList): { done: number; total: number } {
  const items = itemsOf(list);
  return { done: items.filter((item) => item.checked === true).length, total: items.length };
}
