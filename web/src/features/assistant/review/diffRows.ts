import { diffLines } from "diff";
import type { Proposal } from "../proposals/types";

export interface DiffRow {
  type: "added" | "removed" | "context" | "gap";
  text: string;
  beforeLine?: number;
  afterLine?: number;
}

const CONTEXT_LINES = 3;
const COMPACT_ROWS = 6;

export function lineDiffRows(before: string, after: string): DiffRow[] {
  const rows: DiffRow[] = [];
  let beforeLine = 0;
  let afterLine = 0;
  for (const part of diffLines(before, after)) {
    const pieces = part.value.split("\n");
    if (pieces.length > 1 && pieces[pieces.length - 1] === "") pieces.pop();
    for (const text of pieces) {
      if (part.added) rows.push({ type: "added", text, afterLine: ++afterLine });
      else if (part.removed) rows.push({ type: "removed", text, beforeLine: ++beforeLine });
      else rows.push({ type: "context", text, beforeLine: ++beforeLine, afterLine: ++afterLine });
    }
  }
  return rows;
}

const isChange = (row: DiffRow) => row.type === "added" || row.type === "removed";

const gapRow = (count: number): DiffRow => ({
  type: "gap",
  text: `${count} unchanged line${count === 1 ? "" : "s"}`,
});

/** Unchanged lines more than three rows away from any change fold into one gap row per run. */
export function withContextRows(rows: DiffRow[]): DiffRow[] {
  const changes = rows.flatMap((row, index) => (isChange(row) ? [index] : []));
  const shown = rows.map((_row, index) =>
    changes.some((changeIndex) => Math.abs(changeIndex - index) <= CONTEXT_LINES),
  );
  const result: DiffRow[] = [];
  let hidden = 0;
  rows.forEach((row, index) => {
    if (shown[index]) {
      if (hidden > 0) result.push(gapRow(hidden));
      hidden = 0;
      result.push(row);
    } else hidden += 1;
  });
  if (hidden > 0 || rows.length === 0) result.push(gapRow(hidden));
  return result;
}

export function countChanges(rows: DiffRow[]): { added: number; removed: number } {
  return {
    added: rows.filter((row) => row.type === "added").length,
    removed: rows.filter((row) => row.type === "removed").length,
  };
}

export function compactDiffRows(rows: DiffRow[]): { rows: DiffRow[]; hidden: number } {
  const changed = rows.filter(isChange);
  return { rows: changed.slice(0, COMPACT_ROWS), hidden: Math.max(0, changed.length - COMPACT_ROWS) };
}

/** The texts a note proposal is diffed between: an empty old text for a new note. */
export function proposalDiffRows(proposal: Proposal): DiffRow[] {
  if (proposal.kind === "edit_note") return lineDiffRows(proposal.before, proposal.after);
  if (proposal.kind === "create_note") return lineDiffRows("", proposal.content);
  return [];
}
