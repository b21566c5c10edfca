import type { PieceInfo } from "./previewBlocks";

// A first guess at a piece's height before it was drawn: a line of source is about a line of
// text (24 px at the preview's size and spacing), and long lines wrap.
const LINE_PX = 24;
const CHARACTERS_PER_LINE = 90;

export function estimatedHeight(piece: Pick<PieceInfo, "lines" | "size">): number {
  return Math.max(piece.lines, Math.ceil(piece.size / CHARACTERS_PER_LINE)) * LINE_PX;
}

/** The heights of pieces drawn so far, by key, and guesses for the others. */
export class PieceHeights {
  private measured = new Map<string, number>();

  of(piece: PieceInfo): number {
    return this.measured.get(piece.key) ?? estimatedHeight(piece);
  }

  /** Records a drawn height; whether it differs from what was known. */
  measure(key: string, height: number): boolean {
    const known = this.measured.get(key);
    this.measured.set(key, height);
    return known === undefined ? true : Math.abs(known - height) > 0.5;
  }

  /** Forgets pieces the note no longer has. */
  keepOnly(pieces: readonly PieceInfo[]) {
    if (this.measured.size <= pieces.length * 2) return;
    const kept = new Set(pieces.map((piece) => piece.key));
    for (const key of this.measured.keys()) if (!kept.has(key)) this.measured.delete(key);
  }
}

/** Pieces `first` to `last` (inclusive) are drawn, with the space of the others above and below. */
export interface PieceWindow {
  first: number;
  last: number;
  above: number;
  below: number;
}

/**
 * The pieces that meet the visible stretch `top` to `top + height` (in the frame's own
 * coordinates) widened by `margin` on both sides, and the space the others take.
 */
export function pieceWindow(
  heights: readonly number[],
  top: number,
  height: number,
  margin: number,
): PieceWindow {
  if (heights.length === 0) return { first: 0, last: -1, above: 0, below: 0 };
  const from = top - margin;
  const to = top + height + margin;
  let offset = 0;
  let first = -1;
  let last = heights.length - 1;
  let above = 0;
  for (let index = 0; index < heights.length; index++) {
    const end = offset + heights[index];
    if (first === -1 && end >= from) {
      first = index;
      above = offset;
    }
    if (first !== -1 && offset > to) {
      last = index - 1;
      break;
    }
    offset = end;
  }
  if (first === -1) {
    // Scrolled past the end (the note got shorter): the last pieces.
    first = heights.length - 1;
    above = offset - heights[first];
  }
  last = Math.max(first, last);
  let below = 0;
  for (let index = last + 1; index < heights.length; index++) below += heights[index];
  return { first, last, above, below };
}

// A short note is drawn whole: nothing to gain from leaving pieces out.
const WHOLE_NOTE_CHARACTERS = 50_000;

/**
 * The pieces drawn of a note of `noteLength` characters: all of a short note, else those
 * near the visible stretch. The note's own length decides, not the pieces come so far: the
 * first pieces of a long note, all of them near the top, are not drawn at once.
 */
export function shownPieces(
  heights: readonly number[],
  noteLength: number,
  top: number,
  height: number,
): PieceWindow {
  if (noteLength < WHOLE_NOTE_CHARACTERS) return { first: 0, last: heights.length - 1, above: 0, below: 0 };
  return pieceWindow(heights, top, height, height);
}

/** Where piece `index` starts in the frame, by the heights known. */
export function pieceTop(heights: readonly number[], index: number): number {
  let top = 0;
  for (let i = 0; i < index && i < heights.length; i++) top += heights[i];
  return top;
}

/** The piece holding an element of one of these ids or names, or -1. */
export function pieceNaming(pieces: readonly PieceInfo[], names: readonly string[]): number {
  for (const name of names) {
    const index = pieces.findIndex((piece) => piece.names.includes(name));
    if (index >= 0) return index;
  }
  return -1;
}
