import { assistantPictureItem } from "@/lib/boards";
import type { Note, NoteChanges, NoteInput, VisionBoard } from "@/lib/storage";
import type { ImageResult } from "@/lib/bridge";
import { newId } from "../types";
import type { AssistantTodoItem, AssistantTodoList } from "../workspaceData";
import { localDateTime } from "./build";
import { isValidProposal, isValidTime } from "./validity";
import type { Proposal, ProposalOf } from "./types";

/** The to-do store's operations, when this build has one. */
export interface TodoOperations {
  lists(): AssistantTodoList[];
  addList(list: Omit<AssistantTodoList, "id">): Promise<AssistantTodoList>;
  updateList(id: string, changes: Partial<Omit<AssistantTodoList, "id">>): Promise<void>;
  deleteList(id: string): Promise<void>;
}

/** What applying reads and writes, looked up at the moment of the apply. */
export interface ApplyEnvironment {
  notes(): Note[];
  /** The note the editor shows, when one is focused. */
  focusedNote(): { path: string | null; isDirty: boolean } | null;
  updateNote(id: string, changes: NoteChanges): Promise<Note | null>;
  addNote(input: NoteInput): Promise<Note>;
  deleteNote(id: string): Promise<void>;
  replaceOpenNoteContent(path: string, before: string, after: string): boolean;
  boards(): VisionBoard[];
  updateBoard(id: string, changes: Partial<Omit<VisionBoard, "id">>): void;
  generateImage(request: { model: string; prompt: string; size: string }): Promise<ImageResult>;
  saveImage(result: ImageResult): Promise<unknown>;
  todos: TodoOperations | null;
}

export interface ApplyOutcome {
  summary: string;
  undo?: Proposal;
}

const fail = (message: string): never => {
  throw new Error(message);
};

const gone = (path: string) => `${path} is no longer in the workspace.`;

function noteAt(env: ApplyEnvironment, path: string): Note {
  return env.notes().find((note) => note.path === path) ?? fail(gone(path));
}

/** The instant of a local date and time, as an ISO 8601 UTC text. */
export function localInstant(date: string, time: string): string {
  const [year, month, day] = date.split("-").map(Number);
  const [hours, minutes] = time.split(":").map(Number);
  return new Date(year, month - 1, day, hours, minutes).toISOString();
}

async function editNote(p: ProposalOf<"edit_note">, env: ApplyEnvironment): Promise<ApplyOutcome> {
  const note = noteAt(env, p.path);
  const focused = env.focusedNote();
  if (focused && focused.path === p.path && focused.isDirty)
    fail(`Save ${p.path} before applying this edit. The proposal was built from unsaved text.`);
  if (note.content !== p.before)
    fail(
      `${p.path} has changed since this was proposed. Ask again so the change is built on what the file says now.`,
    );
  const saved =
    (await env.updateNote(note.id, { content: p.after })) ?? fail(`${p.path} could not be saved.`);
  env.replaceOpenNoteContent(saved.path, p.before, p.after);
  return {
    summary: `Applied the edit to ${saved.path}`,
    undo: { kind: "edit_note", path: saved.path, before: p.after, after: p.before },
  };
}

async function createNote(
  p: ProposalOf<"create_note" | "create_calendar_entry">,
  env: ApplyEnvironment,
): Promise<Note> {
  const input: NoteInput = { title: p.title, content: p.content, directory: p.folder, expectedPath: p.path };
  if (p.kind === "create_calendar_entry") input.createdAt = localInstant(p.date, p.time);
  return env.addNote(input);
}

async function moveEntry(
  p: ProposalOf<"update_calendar_entry">,
  env: ApplyEnvironment,
): Promise<ApplyOutcome> {
  const note = noteAt(env, p.path);
  const current = localDateTime(note.createdAt) ?? fail(`${p.path} has an unreadable calendar date.`);
  if (current.date !== p.fromDate || current.time !== p.fromTime)
    fail(`${p.path} moved after this change was proposed. Ask again before moving it.`);
  const saved =
    (await env.updateNote(note.id, { createdAt: localInstant(p.date, p.time) })) ??
    fail(`${p.path} could not be saved.`);
  return {
    summary: `Moved ${saved.path} to ${p.date} at ${p.time}`,
    undo: {
      kind: "update_calendar_entry",
      path: saved.path,
      fromDate: p.date,
      fromTime: p.time,
      date: p.fromDate,
      time: p.fromTime,
    },
  };
}

const todosOf = (env: ApplyEnvironment): TodoOperations =>
  env.todos ?? fail("To-do lists are not available in this version of Plumea.");

const withNewIds = (items: { content: string; checked: boolean; time: string }[]): AssistantTodoItem[] =>
  items.map((item) => ({ id: newId(), content: item.content, checked: item.checked, time: item.time }));

async function changeList(p: ProposalOf<"update_todo_list">, env: ApplyEnvironment): Promise<ApplyOutcome> {
  const todos = todosOf(env);
  const list =
    todos.lists().find((candidate) => candidate.id === p.listId) ??
    fail(`The list "${p.listTitle}" is no longer there.`);
  const ticks = new Map((p.setChecked ?? []).map((tick) => [tick.content, tick.checked]));
  for (const content of ticks.keys()) {
    const count = list.items.filter((item) => item.content === content).length;
    if (count === 0) fail(`The list "${list.title}" no longer has an item that reads "${content}".`);
    if (count > 1)
      fail(
        `The list "${list.title}" now has more than one item that reads "${content}". Rename one before changing it.`,
      );
  }
  const items = [
    ...list.items.map((item) =>
      ticks.has(item.content) ? { ...item, checked: ticks.get(item.content)! } : item,
    ),
    ...withNewIds(p.addItems ?? []),
  ];
  await todos.updateList(list.id, {
    items,
    ...(p.title !== undefined ? { title: p.title } : {}),
    ...(p.date !== undefined ? { date: p.date } : {}),
    ...(p.time !== undefined ? { time: p.time } : {}),
  });
  return {
    summary: `Changed the list "${list.title}"`,
    undo: {
      kind: "restore_todo_list",
      listId: list.id,
      listTitle: list.title,
      snapshot: {
        title: list.title,
        date: list.date,
        time: list.time,
        items: list.items.map((item) => ({
          id: item.id,
          content: item.content,
          checked: item.checked,
          // The store writes "" for an item without a time; the snapshot keeps noon, which means the same.
          time: isValidTime(item.time) ? item.time : "12:00",
        })),
      },
    },
  };
}

async function restoreList(p: ProposalOf<"restore_todo_list">, env: ApplyEnvironment): Promise<ApplyOutcome> {
  const todos = todosOf(env);
  // Items keep whatever else the store holds for them (sub-items, reminder flags): merged by id.
  const current = new Map(
    (todos.lists().find((list) => list.id === p.listId)?.items ?? []).map((item) => [item.id, item]),
  );
  const items = p.snapshot.items.map((item) => {
    const now = current.get(item.id);
    // An item that had no time of its own was kept as noon: it goes back without one.
    const time = now?.time === "" && item.time === "12:00" ? "" : item.time;
    return { ...now, ...item, time };
  });
  await todos.updateList(p.listId, {
    title: p.snapshot.title,
    date: p.snapshot.date,
    time: p.snapshot.time,
    items,
  });
  return { summary: `Put "${p.snapshot.title}" back` };
}

function boardOf(env: ApplyEnvironment, id: string, name: string): VisionBoard {
  return env.boards().find((board) => board.id === id) ?? fail(`The board "${name}" is no longer there.`);
}

async function placeImage(p: ProposalOf<"place_board_image">, env: ApplyEnvironment): Promise<ApplyOutcome> {
  boardOf(env, p.boardId, p.boardName);
  const image = await env.generateImage({ model: p.model, prompt: p.prompt, size: p.size });
  await env.saveImage(image);
  // The board is read again: it may have changed while the image was made.
  const board = boardOf(env, p.boardId, p.boardName);
  const item = assistantPictureItem(`data:${image.mimeType};base64,${image.base64}`);
  env.updateBoard(board.id, { items: [...board.items, item] });
  return {
    summary: `Added an image to "${board.name}"`,
    undo: { kind: "remove_board_item", boardId: board.id, boardName: board.name, itemId: item.id },
  };
}

/** Applies one proposal; every check runs before anything is written. */
export async function applyProposal(proposal: unknown, env: ApplyEnvironment): Promise<ApplyOutcome> {
  if (!isValidProposal(proposal)) fail("This saved proposal is invalid and was not applied.");
  const p = proposal as Proposal;
  switch (p.kind) {
    case "edit_note":
      return editNote(p, env);
    case "create_note": {
      const note = await createNote(p, env);
      return { summary: `Created ${note.path}`, undo: { kind: "delete_note", path: note.path } };
    }
    case "create_calendar_entry": {
      const note = await createNote(p, env);
      return { summary: `Added ${note.path} on ${p.date}`, undo: { kind: "delete_note", path: note.path } };
    }
    case "update_calendar_entry":
      return moveEntry(p, env);
    case "delete_note": {
      const note = noteAt(env, p.path);
      await env.deleteNote(note.id);
      return { summary: `Deleted ${p.path}` };
    }
    case "create_todo_list": {
      const list = await todosOf(env).addList({
        title: p.title,
        date: p.date,
        time: p.time,
        items: withNewIds(p.items),
      });
      return {
        summary: `Created the list "${list.title}"`,
        undo: { kind: "delete_todo_list", listId: list.id, listTitle: list.title },
      };
    }
    case "update_todo_list":
      return changeList(p, env);
    case "restore_todo_list":
      return restoreList(p, env);
    case "delete_todo_list":
      await todosOf(env).deleteList(p.listId);
      return { summary: `Deleted the list "${p.listTitle}"` };
    case "place_board_image":
      return placeImage(p, env);
    case "remove_board_item": {
      const board = boardOf(env, p.boardId, p.boardName);
      env.updateBoard(board.id, { items: board.items.filter((item) => item.id !== p.itemId) });
      return { summary: `Removed the image from "${board.name}"` };
    }
  }
}
