import type { Note, VisionBoard } from "@/lib/storage";
import type { FocusTarget, WorkspaceFocus } from "@/lib/focus";

/** The parts of a to-do list the assistant reads; the to-do store's own records carry more. */
export interface AssistantTodoItem {
  id: string;
  content: string;
  checked: boolean;
  time?: string;
  subItems?: AssistantTodoItem[];
}

export interface AssistantTodoList {
  id: string;
  title: string;
  date: string;
  time: string;
  items: AssistantTodoItem[];
}

/** Everything the tools and the view block read, as it stands at the moment of the call. */
export interface WorkspaceSnapshot {
  notes: Note[];
  activeNote: Note | null;
  focus: WorkspaceFocus;
  /** Null while this build has no to-do store: the to-do tools are then not offered. */
  todoLists: AssistantTodoList[] | null;
  visionBoards: VisionBoard[];
}

export type NoteTarget = Extract<FocusTarget, { kind: "note" }>;

export const noteFocus = (focus: WorkspaceFocus): NoteTarget | null =>
  focus.target?.kind === "note" ? focus.target : null;

/** Everything before the last slash; "" at the root. */
export const folderOf = (path: string): string => {
  const slash = path.lastIndexOf("/");
  return slash === -1 ? "" : path.slice(0, slash);
};

export const plural = (count: number, one: string, many: string): string =>
  `${count} ${count === 1 ? one : many}`;
