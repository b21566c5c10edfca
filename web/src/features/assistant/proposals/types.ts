export interface NewItem {
  content: string;
  checked: boolean;
  time: string;
}

export interface TickItem {
  content: string;
  checked: boolean;
}

/**
 * A to-do list's changed parts as they were before the change, each key only when the list had it, the
 * items whole: whatever an older list holds goes back unchanged.
 */
export interface ListSnapshot {
  title?: unknown;
  date?: unknown;
  time?: unknown;
  items?: unknown[];
}

export type Proposal =
  | { kind: "edit_note"; path: string; before: string; after: string }
  | { kind: "create_note"; path: string; title: string; folder: string; content: string }
  | { kind: "delete_note"; path: string }
  | { kind: "create_todo_list"; title: string; date: string; time: string; items: NewItem[] }
  | {
      kind: "update_todo_list";
      listId: string;
      listTitle: string;
      title?: string;
      date?: string;
      time?: string;
      addItems?: NewItem[];
      setChecked?: TickItem[];
    }
  | { kind: "delete_todo_list"; listId: string; listTitle: string }
  | {
      kind: "restore_todo_list";
      listId: string;
      listTitle: string;
      snapshot: ListSnapshot;
    }
  | {
      kind: "create_calendar_entry";
      path: string;
      title: string;
      date: string;
      time: string;
      content: string;
      folder: string;
    }
  | {
      kind: "update_calendar_entry";
      path: string;
      fromDate: string;
      fromTime: string;
      date: string;
      time: string;
    }
  | {
      kind: "place_board_image";
      boardId: string;
      boardName: string;
      prompt: string;
      model: string;
      size: string;
    }
  | { kind: "remove_board_item"; boardId: string; boardName: string; itemId: string };

export type ProposalKind = Proposal["kind"];
export type ProposalOf<K extends ProposalKind> = Extract<Proposal, { kind: K }>;

export const PROPOSAL_STATUSES = ["pending", "applied", "cancelled", "failed", "undone"] as const;
export type ProposalStatus = (typeof PROPOSAL_STATUSES)[number];

const LABELS: Record<ProposalKind, string> = {
  edit_note: "Edit note",
  create_note: "New note",
  delete_note: "Delete note",
  create_todo_list: "New to-do list",
  update_todo_list: "Change to-do list",
  delete_todo_list: "Delete to-do list",
  restore_todo_list: "Put the to-do list back",
  create_calendar_entry: "New calendar entry",
  update_calendar_entry: "Move calendar entry",
  place_board_image: "Generate an image for a board",
  remove_board_item: "Remove a board item",
};

export const proposalLabel = (proposal: Proposal): string => LABELS[proposal.kind];

export function proposalTarget(proposal: Proposal): string {
  switch (proposal.kind) {
    case "edit_note":
    case "create_note":
    case "delete_note":
    case "create_calendar_entry":
    case "update_calendar_entry":
      return proposal.path;
    case "create_todo_list":
      return proposal.title;
    case "update_todo_list":
    case "delete_todo_list":
    case "restore_todo_list":
      return proposal.listTitle;
    case "place_board_image":
    case "remove_board_item":
      return proposal.boardName;
  }
}

/** Note kinds are shown as a line diff; every other kind as field rows. */
export const isNoteProposal = (proposal: Proposal): proposal is ProposalOf<"edit_note" | "create_note"> =>
  proposal.kind === "edit_note" || proposal.kind === "create_note";
