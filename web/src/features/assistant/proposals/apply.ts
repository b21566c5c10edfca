import { assistantPictureItem, boardItemsOf } from "@/lib/boards";
import type { Note, NoteChanges, NoteInput, VisionBoard } from "@/lib/storage";
import type { ImageResult } from "@/lib/bridge";
import { itemsOf } from "@/lib/todos";
import { newId } from "../types";
import type { AssistantTodoItem, AssistantTodoList } from "../workspaceData";
import { localDateTime } from "./build";
import { isValidProposal } from "./validity";
import type { ListSnapshot, Proposal, ProposalOf } from "./types";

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
  const listItems = itemsOf(list);
  for (const content of ticks.keys()) {
    const count = listItems.filter((item) => item.content === content).length;
    if (count === 0) fail(`The list "${list.title}" no longer has an item that reads "${content}".`);
    if (count > 1)
      fail(
        `The list "${list.title}" now has more than one item that reads "${content}". Rename one before changing it.`,
      );
  }
  const items = [
    ...listItems.map((item) =>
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
      snapshot: snapshotOf(list),
    },
  };
}

const SNAPSHOT_KEYS = ["title", "date", "time", "items"] as const;

/** What a change may touch, as the list holds it, so the undo can always put it back. */
function snapshotOf(list: AssistantTodoList): ListSnapshot {
  const snapshot: ListSnapshot = {};
  const fields = list as unknown as Record<string, unknown>;
  for (const key of SNAPSHOT_KEYS) {
    const value = fields[key];
    if (key === "items") {
      if (Array.isArray(value)) snapshot.items = structuredClone(value);
    } else if (value === null || ["string", "number", "boolean"].includes(typeof value)) snapshot[key] = value;
  }
  return snapshot;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value);

async function restoreList(p: ProposalOf<"restore_todo_list">, env: ApplyEnvironment): Promise<ApplyOutcome> {
  const todos = todosOf(env);
  // Items keep whatever the snapshot does not record (older undos kept only a few keys): merged by id.
  const list = todos.lists().find((candidate) => candidate.id === p.listId);
  const current = new Map(itemsOf(list ?? { items: [] }).map((item) => [item.id, item]));
  const { title, date, time, items: snapshotItems } = p.snapshot;
  const items = snapshotItems?.map((item) =>
    isRecord(item) && typeof item.id === "string" ? { ...current.get(item.id), ...structuredClone(item) } : item,
  );
  // A key the list did not have goes back to being absent.
  await todos.updateList(p.listId, { title, date, time, items } as Partial<Omit<AssistantTodoList, "id">>);
  return { summary: `Put "${typeof title === "string" && title !== "" ? title : p.listTitle}" back` };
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
  env.updateBoard(board.id, { items: [...boardItemsOf(board), item] });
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
      env.updateBoard(board.id, { items: boardItemsOf(board).filter((item) => item.id !== p.itemId) });
      return { summary: `Removed the image from "${board.name}"` };
    }
  }
}
