import { format } from "date-fns";
import { itemsOf } from "@/lib/todos";
import type { ToolExecution } from "./toolLoop";
import { folderOf, noteFocus, plural, type WorkspaceSnapshot } from "./workspaceData";

export const NOTE_TEXT_LIMIT = 20_000;
const RESULT_LIMIT = 25;
const LINES_PER_NOTE = 5;
const LINE_LIMIT = 240;
const TODO_LIST_LIMIT = 25;

export const READ_TOOL_NAMES = [
  "search_notes",
  "read_note",
  "list_notes",
  "list_todos",
  "list_calendar_entries",
] as const;

/** A trimmed text argument; blank or not a text counts as absent. */
export function textArg(args: Record<string, unknown>, key: string): string | undefined {
  const value = args[key];
  if (typeof value !== "string") return undefined;
  const trimmed = value.trim();
  return trimmed === "" ? undefined : trimmed;
}

function limitArg(args: Record<string, unknown>): number {
  const value = args.limit;
  if (typeof value !== "number" || !Number.isFinite(value)) return RESULT_LIMIT;
  return Math.min(RESULT_LIMIT, Math.max(1, Math.trunc(value)));
}

const result = (value: unknown, summary: string): ToolExecution => ({
  output: JSON.stringify(value),
  summary,
});

function searchNotes(data: WorkspaceSnapshot, args: Record<string, unknown>): ToolExecution {
  const query = textArg(args, "query");
  if (!query) throw new Error("A search needs something to search for.");
  const needle = query.toLowerCase();
  const limit = limitArg(args);
  const matches: { path: string; title: string; titleMatched: boolean; lines: string[] }[] = [];
  for (const note of data.notes) {
    if (matches.length >= limit) break;
    const titleMatched = note.title.toLowerCase().includes(needle);
    const lines = note.content
      .split("\n")
      .filter((line) => line.toLowerCase().includes(needle))
      .slice(0, LINES_PER_NOTE)
      .map((line) => line.trim())
      .map((line) => (line.length > LINE_LIMIT ? `${line.slice(0, LINE_LIMIT)}...` : line));
    if (titleMatched || lines.length > 0)
      matches.push({ path: note.path, title: note.title, titleMatched, lines });
  }
  return result(
    { query, matches, searchedNotes: data.notes.length },
    `Searched notes for "${query}", ${plural(matches.length, "match", "matches")}`,
  );
}

function readNote(data: WorkspaceSnapshot, args: Record<string, unknown>): ToolExecution {
  const path = textArg(args, "path");
  const open = noteFocus(data.focus);
  if (!path && open) {
    const content = open.content.slice(0, NOTE_TEXT_LIMIT);
    const named = open.path ?? "the unsaved open note";
    return result(
      {
        path: open.path,
        title: open.title.trim() || "Untitled",
        content,
        truncated: open.content.length > NOTE_TEXT_LIMIT,
        unsavedChanges: open.isDirty,
        isNew: open.isNew,
      },
      `Read ${named}${open.isDirty ? " with unsaved changes" : ""}`,
    );
  }
  const note = path ? data.notes.find((candidate) => candidate.path === path) : data.activeNote;
  if (!note) throw new Error(path ? `There is no note at ${path}.` : "No note is open at the moment.");
  return result(
    {
      path: note.path,
      title: note.title,
      content: note.content.slice(0, NOTE_TEXT_LIMIT),
      truncated: note.content.length > NOTE_TEXT_LIMIT,
    },
    `Read ${note.path}`,
  );
}

function listNotes(data: WorkspaceSnapshot, args: Record<string, unknown>): ToolExecution {
  const asSent = textArg(args, "folder");
  const folder = (asSent ?? "").replace(/^\/+|\/+$/g, "");
  const inFolder = (path: string) => {
    const parent = folderOf(path);
    return folder === "" || parent === folder || parent.startsWith(`${folder}/`);
  };
  const notes = data.notes
    .filter((note) => inFolder(note.path))
    .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0))
    .slice(0, limitArg(args))
    .map((note) => ({
      path: note.path,
      title: note.title,
      folder: folderOf(note.path),
      updatedAt: note.updatedAt,
    }));
  return result(
    { folder: asSent ?? "", notes, totalNotes: data.notes.length },
    `Listed ${plural(notes.length, "note", "notes")}${asSent ? ` in ${asSent}` : ""}`,
  );
}

function listTodos(data: WorkspaceSnapshot, args: Record<string, unknown>): ToolExecution {
  const includeCompleted = args.includeCompleted !== false;
  const lists = (data.todoLists ?? []).slice(0, TODO_LIST_LIMIT).map((list) => ({
    title: list.title,
    date: list.date,
    time: list.time,
    items: itemsOf(list)
      .filter((item) => includeCompleted || !item.checked)
      .map((item) => ({ content: item.content, checked: item.checked })),
  }));
  return result({ lists, includeCompleted }, `Read ${plural(lists.length, "to-do list", "to-do lists")}`);
}

const DAY = /^\d{4}-\d{2}-\d{2}$/;

/** Local midnight of a "YYYY-MM-DD" text; an impossible day gives an invalid date. */
export function localDay(text: string): Date {
  const [year, month, day] = text.split("-").map(Number);
  const date = new Date(year, month - 1, day);
  return date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day
    ? date
    : new Date(NaN);
}

function listCalendarEntries(
  data: WorkspaceSnapshot,
  args: Record<string, unknown>,
  now: Date,
): ToolExecution {
  const from = textArg(args, "from");
  const to = textArg(args, "to");
  const start =
    from && DAY.test(from) ? localDay(from) : new Date(now.getFullYear(), now.getMonth(), now.getDate());
  let end: Date;
  if (to && DAY.test(to)) {
    end = localDay(to);
    end.setHours(23, 59, 59);
  } else end = new Date(start.getTime() + 720 * 3_600_000);
  const entries = data.notes
    .filter((note) => {
      const at = Date.parse(note.createdAt);
      return Number.isFinite(at) && at >= start.getTime() && at <= end.getTime();
    })
    .sort((a, b) => (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0))
    .slice(0, RESULT_LIMIT)
    .map((note) => {
      const at = new Date(note.createdAt);
      return {
        path: note.path,
        title: note.title,
        date: format(at, "yyyy-MM-dd"),
        time: format(at, "HH:mm"),
      };
    });
  return result({ entries }, `Read ${plural(entries.length, "calendar entry", "calendar entries")}`);
}

export function isReadTool(name: string): boolean {
  return (READ_TOOL_NAMES as readonly string[]).includes(name);
}

export function executeReadTool(
  name: string,
  args: Record<string, unknown>,
  data: WorkspaceSnapshot,
  now = new Date(),
): ToolExecution {
  switch (name) {
    case "search_notes":
      return searchNotes(data, args);
    case "read_note":
      return readNote(data, args);
    case "list_notes":
      return listNotes(data, args);
    case "list_todos":
      if (data.todoLists) return listTodos(data, args);
      break;
    case "list_calendar_entries":
      return listCalendarEntries(data, args, now);
  }
  throw new Error(`There is no tool called ${name}.`);
}
