/**
 * Which rows of a long list are drawn. Rows keep their natural height; the list only knows a
 * height per kind of row (measured from the drawn ones), so offsets are estimates: a wrong one
 * makes the scroll bar approximate, never a row overlap another, since drawn rows lie in the
 * normal flow and spacers stand for the rest.
 */

/** A half-open run of row indices, `[start, end)`. */
export interface RowRange {
  start: number;
  end: number;
}

/** The top of every row and, last, the list's total height: `count + 1` numbers. */
export function rowOffsets(count: number, heightOf: (index: number) => number): Float64Array {
  const offsets = new Float64Array(count + 1);
  for (let index = 0; index < count; index++) offsets[index + 1] = offsets[index] + heightOf(index);
  return offsets;
}

/** The index of the row that holds `y` (the last row for anything past the end). */
export function rowAt(offsets: Float64Array, y: number): number {
  const count = offsets.length - 1;
  if (count <= 0) return 0;
  let low = 0;
  let high = count - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (offsets[middle] <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** The rows that meet the viewport `[top, top + height)`, plus `overscan` rows on each side. */
export function visibleRange(offsets: Float64Array, top: number, height: number, overscan: number): RowRange {
  const count = offsets.length - 1;
  if (count <= 0) return { start: 0, end: 0 };
  const first = rowAt(offsets, Math.max(0, top));
  const last = rowAt(offsets, Math.max(0, top + height - 1));
  return { start: Math.max(0, first - overscan), end: Math.min(count, last + 1 + overscan) };
}

/**
 * The runs to draw: the window plus single rows that must stay drawn wherever the list is
 * scrolled (the row holding the tab stop or the focus), sorted and merged.
 */
export function drawnRanges(window: RowRange, kept: readonly number[], count: number): RowRange[] {
  const runs: RowRange[] = window.end > window.start ? [{ ...window }] : [];
  for (const index of kept) {
    if (index >= 0 && index < count) runs.push({ start: index, end: index + 1 });
  }
  runs.sort((a, b) => a.start - b.start);
  const merged: RowRange[] = [];
  for (const run of runs) {
    const last = merged.at(-1);
    if (last && run.start <= last.end) last.end = Math.max(last.end, run.end);
    else merged.push(run);
  }
  return merged;
}

/** A piece of a section as drawn: a run of rows, or a spacer of the height of the rows it skips. */
export type DrawnPiece =
  { kind: "rows"; start: number; end: number } | { kind: "spacer"; height: number; key: string };

/** The pieces of `[start, end)` (one section of the list): drawn runs with spacers between. */
export function piecesOf(section: RowRange, runs: readonly RowRange[], offsets: Float64Array): DrawnPiece[] {
  const pieces: DrawnPiece[] = [];
  let at = section.start;
  const skipTo = (index: number) => {
    if (index > at) pieces.push({ kind: "spacer", height: offsets[index] - offsets[at], key: `gap-${at}` });
    at = index;
  };
  for (const run of runs) {
    const start = Math.max(run.start, section.start);
    const end = Math.min(run.end, section.end);
    if (start >= end) continue;
    skipTo(start);
    pieces.push({ kind: "rows", start, end });
    at = end;
  }
  skipTo(section.end);
  return pieces;
}
