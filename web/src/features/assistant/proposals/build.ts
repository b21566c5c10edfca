import { format } from "date-fns";
import { uniqueNotePath, type Note, type VisionBoard } from "@/lib/storage";
import { itemsOf } from "@/lib/todos";
import type { AssistantTodoList } from "../workspaceData";
import { isValidDate, isValidTime } from "./validity";
import type { NewItem, Proposal, TickItem } from "./types";

export interface ProposalContext {
  notes: Note[];
  /** The open note as the editor holds it, or the store's active note. */
  activeNote: Note | null;
  todoLists: AssistantTodoList[];
  visionBoards: VisionBoard[];
  imageModel: string;
  imageSize: string;
  /** Local "YYYY-MM-DD". */
  today: string;
}

type Args = Record<string, unknown>;

const fail = (message: string): never => {
  throw new Error(message);
};

function named(args: Args, key: string): string | undefined {
  const value = args[key];
  if (typeof value !== "string") return undefined;
  const trimmed = value.trim();
  return trimmed === "" ? undefined : trimmed;
}

function dateArg(args: Args, key: string): string | undefined {
  const value = named(args, key);
  if (value !== undefined && !isValidDate(value)) fail(`"${value}" is not a date. Use YYYY-MM-DD.`);
  return value;
}

function timeArg(args: Args, key: string): string | undefined {
  const value = named(args, key);
  if (value !== undefined && !isValidTime(value))
    fail(`"${value}" is not a time. Use HH:mm on a 24-hour clock.`);
  return value;
}

function folderArg(args: Args): string {
  const folder = (named(args, "folder") ?? "").replace(/^\/+|\/+$/g, "");
  if (folder.split("/").some((segment) => segment === "." || segment === ".."))
    fail("A folder must stay inside the workspace. Do not use . or .. segments.");
  return folder;
}

const isRecord = (value: unknown): value is Args =>
  value !== null && typeof value === "object" && !Array.isArray(value);

function itemList(value: unknown): NewItem[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isRecord).flatMap((item) => {
    const content = named(item, "content");
    if (!content) return [];
    return [{ content, checked: item.checked === true, time: timeArg(item, "time") ?? "12:00" }];
  });
}

function findNote(context: ProposalContext, path: string | undefined): Note {
  const note = path ? context.notes.find((candidate) => candidate.path === path) : context.activeNote;
  return note ?? fail(path ? `There is no note at ${path}.` : "No note is open at the moment.");
}

const freePath = (context: ProposalContext, folder: string, title: string) =>
  uniqueNotePath(
    folder,
    title,
    context.notes.map((note) => note.path),
  );

export function localDateTime(instant: string): { date: string; time: string } | null {
  const at = new Date(instant);
  if (Number.isNaN(at.getTime())) return null;
  return { date: format(at, "yyyy-MM-dd"), time: format(at, "HH:mm") };
}

function findList(context: ProposalContext, name: string): AssistantTodoList {
  const lists = context.todoLists.filter((list) => list.title.toLowerCase() === name.toLowerCase());
  if (lists.length === 0) fail(`There is no to-do list called "${name}".`);
  if (lists.length > 1)
    fail(`There is more than one to-do list called "${name}". Ask the user which one they mean.`);
  return lists[0];
}

function ticks(list: AssistantTodoList, value: unknown): TickItem[] {
  const entries = (Array.isArray(value) ? value : []).filter(isRecord).flatMap((entry) => {
    const content = named(entry, "content");
    return content && typeof entry.checked === "boolean" ? [{ content, checked: entry.checked }] : [];
  });
  const seen = new Set<string>();
  for (const { content } of entries) {
    if (seen.has(content)) fail(`The item "${content}" was named more than once in the same change.`);
    seen.add(content);
    const count = itemsOf(list).filter((item) => item.content === content).length;
    if (count === 0) fail(`"${list.title}" has no item that reads "${content}".`);
    if (count > 1)
      fail(`"${list.title}" has more than one item that reads "${content}". Rename one before changing it.`);
  }
  return entries;
}

const BUILDERS: Record<string, (args: Args, context: ProposalContext) => Proposal> = {
  propose_note_edit(args, context) {
    const note = findNote(context, named(args, "path"));
    if (typeof args.content !== "string") fail("An edit needs the complete new content of the note.");
    const after = args.content as string;
    if (after === note.content) fail("That content is identical to the note as it stands.");
    return { kind: "edit_note", path: note.path, before: note.content, after };
  },
  propose_new_note(args, context) {
    const title = named(args, "title") ?? fail("A new note needs a title.");
    const folder = folderArg(args);
    const content = typeof args.content === "string" ? args.content : "";
    return { kind: "create_note", path: freePath(context, folder, title), title, folder, content };
  },
  propose_todo_list(args, context) {
    const title = named(args, "title") ?? fail("A new to-do list needs a title.");
    return {
      kind: "create_todo_list",
      title,
      date: dateArg(args, "date") ?? context.today,
      time: timeArg(args, "time") ?? "12:00",
      items: itemList(args.items),
    };
  },
  propose_todo_list_change(args, context) {
    const name = named(args, "list") ?? fail("Name the list to change, by its exact title.");
    const list = findList(context, name);
    const addItems = itemList(args.addItems);
    const setChecked = ticks(list, args.setChecked);
    const title = named(args, "title");
    const date = dateArg(args, "date");
    const time = timeArg(args, "time");
    if (!title && !date && !time && addItems.length === 0 && setChecked.length === 0)
      fail("That change would not alter the list.");
    return {
      kind: "update_todo_list",
      listId: list.id,
      listTitle: list.title,
      ...(title ? { title } : {}),
      ...(date ? { date } : {}),
      ...(time ? { time } : {}),
      ...(addItems.length > 0 ? { addItems } : {}),
      ...(setChecked.length > 0 ? { setChecked } : {}),
    };
  },
  propose_calendar_entry(args, context) {
    const title = named(args, "title") ?? fail("A calendar entry needs a title.");
    const folder = folderArg(args);
    return {
      kind: "create_calendar_entry",
      path: freePath(context, folder, title),
      title,
      date: dateArg(args, "date") ?? context.today,
      time: timeArg(args, "time") ?? "12:00",
      content: typeof args.content === "string" ? args.content : "",
      folder,
    };
  },
  propose_calendar_entry_change(args, context) {
    const note = findNote(context, named(args, "path"));
    const current = localDateTime(note.createdAt) ?? fail(`${note.path} has an unreadable calendar date.`);
    const date = dateArg(args, "date") ?? current.date;
    const time = timeArg(args, "time") ?? current.time;
    if (date === current.date && time === current.time) fail("That entry is already at that date and time.");
    return {
      kind: "update_calendar_entry",
      path: note.path,
      fromDate: current.date,
      fromTime: current.time,
      date,
      time,
    };
  },
  propose_board_image(args, context) {
    const prompt = named(args, "prompt") ?? fail("An image needs a prompt describing what to generate.");
    const boardName = named(args, "board");
    let board: VisionBoard | undefined;
    if (boardName) {
      board = context.visionBoards.find(
        (candidate) => candidate.name.toLowerCase() === boardName.toLowerCase(),
      );
      if (!board) fail(`There is no vision board called "${boardName}".`);
    } else {
      if (context.visionBoards.length === 0)
        fail("There are no vision boards yet. The user has to make one first.");
      if (context.visionBoards.length > 1)
        fail("There is more than one board. Ask the user which board to use.");
      board = context.visionBoards[0];
    }
    return {
      kind: "place_board_image",
      boardId: board!.id,
      boardName: board!.name,
      prompt,
      model: context.imageModel,
      size: context.imageSize,
    };
  },
};

/** The proposal for one tool call, or a failure whose message tells the model what to do instead. */
export function buildProposal(name: string, args: Args, context: ProposalContext): Proposal {
  const builder = Object.hasOwn(BUILDERS, name) ? BUILDERS[name] : undefined;
  if (!builder) fail(`There is no tool called ${name}.`);
  return builder!(args, context);
}
