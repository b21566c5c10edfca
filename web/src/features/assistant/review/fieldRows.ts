import { readTypedTime } from "@/lib/time/typedTime";
import type { NewItem, Proposal, ProposalKind } from "../proposals/types";

export interface FieldRow {
  label: string;
  value: string;
}

const SEPARATOR = " · ";

const itemLines = (items: NewItem[]) =>
  items.map((item) => `${item.checked ? "Done" : "To do"}${SEPARATOR}${item.content}`).join("\n");

export function proposalFieldRows(proposal: Proposal): FieldRow[] {
  switch (proposal.kind) {
    case "create_todo_list":
      return [
        { label: "Title", value: proposal.title },
        { label: "Date", value: `${proposal.date} at ${proposal.time}` },
        { label: "Items", value: proposal.items.length > 0 ? itemLines(proposal.items) : "None" },
      ];
    case "update_todo_list": {
      const rows: FieldRow[] = [{ label: "List", value: proposal.listTitle }];
      if (proposal.title !== undefined) rows.push({ label: "New title", value: proposal.title });
      const when = [proposal.date, proposal.time].filter((part) => part !== undefined);
      if (when.length > 0) rows.push({ label: "New date", value: when.join(" at ") });
      if (proposal.addItems?.length) rows.push({ label: "Add", value: itemLines(proposal.addItems) });
      if (proposal.setChecked?.length)
        rows.push({
          label: "Tick or untick",
          value: proposal.setChecked
            .map((tick) => `${tick.checked ? "Tick" : "Untick"}${SEPARATOR}${tick.content}`)
            .join("\n"),
        });
      return rows;
    }
    case "delete_todo_list":
    case "restore_todo_list":
      return [{ label: "List", value: proposal.listTitle }];
    case "create_calendar_entry":
      return [
        { label: "Title", value: proposal.title },
        { label: "When", value: `${proposal.date} at ${proposal.time}` },
        { label: "File", value: proposal.path },
        { label: "Notes", value: proposal.content || "None" },
      ];
    case "update_calendar_entry":
      return [
        { label: "Entry", value: proposal.path },
        { label: "From", value: `${proposal.fromDate} at ${proposal.fromTime}` },
        { label: "To", value: `${proposal.date} at ${proposal.time}` },
      ];
    case "place_board_image":
      return [
        { label: "Board", value: proposal.boardName },
        { label: "Prompt", value: proposal.prompt },
        { label: "Model", value: `${proposal.model} at ${proposal.size}` },
      ];
    case "remove_board_item":
      return [{ label: "Board", value: proposal.boardName }];
    case "delete_note":
      return [{ label: "File", value: proposal.path }];
    default:
      return [];
  }
}

export type FieldControl = "multiline" | "date" | "time" | "text";

export interface EditableField {
  key: string;
  label: string;
  control: FieldControl;
}

const EDITABLE: Partial<Record<ProposalKind, EditableField[]>> = {
  edit_note: [{ key: "after", label: "New content", control: "multiline" }],
  create_note: [{ key: "content", label: "Content", control: "multiline" }],
  create_calendar_entry: [
    { key: "date", label: "Date", control: "date" },
    { key: "time", label: "Time", control: "time" },
    { key: "content", label: "Notes", control: "multiline" },
  ],
  update_calendar_entry: [
    { key: "date", label: "Date", control: "date" },
    { key: "time", label: "Time", control: "time" },
  ],
  create_todo_list: [
    { key: "title", label: "Title", control: "text" },
    { key: "date", label: "Date", control: "date" },
    { key: "time", label: "Time", control: "time" },
  ],
  update_todo_list: [{ key: "title", label: "New title", control: "text" }],
  place_board_image: [{ key: "prompt", label: "Prompt", control: "multiline" }],
};

export const editableProposalFields = (proposal: Proposal): EditableField[] => EDITABLE[proposal.kind] ?? [];

/** The value a field's control starts from: a list change that renames nothing starts empty. */
export function fieldValue(proposal: Proposal, key: string): string {
  const value = (proposal as unknown as Record<string, unknown>)[key];
  return typeof value === "string" ? value : "";
}

// Texts kept exactly as typed (a note may become empty); the others are trimmed and fall back when blank.
const UNTRIMMED = new Set(["after", "content"]);

/** The offered proposal with the edited values applied; edits always start from the offer. */
/** Whether a typed time among the edits cannot be read: the user's version is not applied then. */
export function hasUnreadableTime(offered: Proposal, edits: Record<string, string>): boolean {
  return editableProposalFields(offered).some(
    (field) => field.control === "time" && field.key in edits && !readTypedTime(edits[field.key]).readable,
  );
}

export function mergeProposalEdits(offered: Proposal, edits: Record<string, string>): Proposal {
  const merged: Record<string, unknown> = { ...offered };
  for (const field of editableProposalFields(offered)) {
    if (!(field.key in edits)) continue;
    const edited = edits[field.key];
    if (UNTRIMMED.has(field.key)) {
      merged[field.key] = edited;
      continue;
    }
    if (field.control === "time") {
      // Typed as a person types it ("1346", "9:30 pm"); a cleared or unreadable one keeps the offer.
      const time = readTypedTime(edited);
      if (time.readable && time.value !== "") merged[field.key] = time.value;
      continue;
    }
    const trimmed = edited.trim();
    if (offered.kind === "update_todo_list" && field.key === "title") {
      if (trimmed === "") delete merged.title;
      else merged.title = trimmed;
      continue;
    }
    if (trimmed !== "") merged[field.key] = trimmed;
  }
  return merged as unknown as Proposal;
}
