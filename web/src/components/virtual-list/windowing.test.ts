import { describe, expect, it } from "vitest";
import { drawnRanges, piecesOf, rowAt, rowOffsets, visibleRange } from "./windowing";

// Ten rows: 40 px each but row 3, which is 100 px (a row the estimate got wrong).
const offsets = rowOffsets(10, (index) => (index === 3 ? 100 : 40));

describe("the window of drawn rows", () => {
  it("adds up the rows' heights into their tops and the total", () => {
    expect([...offsets]).toEqual([0, 40, 80, 120, 220, 260, 300, 340, 380, 420, 460]);
  });

  it.each([
    { y: -5, row: 0 },
    { y: 0, row: 0 },
    { y: 39.9, row: 0 },
    { y: 40, row: 1 },
    { y: 219, row: 3 },
    { y: 220, row: 4 },
    { y: 10_000, row: 9 },
  ])("finds the row at y = $y: $row", ({ y, row }) => {
    expect(rowAt(offsets, y)).toBe(row);
  });

  it.each([
    { top: 0, height: 100, overscan: 0, start: 0, end: 3 },
    { top: 0, height: 100, overscan: 2, start: 0, end: 5 },
    { top: 150, height: 80, overscan: 1, start: 2, end: 6 },
    { top: 400, height: 500, overscan: 3, start: 5, end: 10 },
    // Scrolled past the end (a list that just shrank): the last rows.
    { top: 9_000, height: 100, overscan: 1, start: 8, end: 10 },
  ])(
    "draws rows $start to $end for top $top, height $height, overscan $overscan",
    ({ top, height, overscan, start, end }) => {
      expect(visibleRange(offsets, top, height, overscan)).toEqual({ start, end });
    },
  );

  it("draws nothing of an empty list", () => {
    expect(
      visibleRange(
        rowOffsets(0, () => 40),
        0,
        500,
        5,
      ),
    ).toEqual({ start: 0, end: 0 });
  });

  it.each([
    { kept: [], runs: [[2, 5]] },
    {
      kept: [9],
      runs: [
        [2, 5],
        [9, 10],
      ],
    },
    {
      kept: [0, 9, 3],
      runs: [
        [0, 1],
        [2, 5],
        [9, 10],
      ],
    },
    // A kept row next to the window joins it; one outside the list is dropped.
    { kept: [5, 1, -1, 10], runs: [[1, 6]] },
  ])("keeps rows $kept drawn beside the window", ({ kept, runs }) => {
    expect(drawnRanges({ start: 2, end: 5 }, kept, 10).map(({ start, end }) => [start, end])).toEqual(runs);
  });

  it("lays a section out as its drawn runs with spacers of the skipped rows' height between", () => {
    const runs = drawnRanges({ start: 4, end: 6 }, [1], 10);
    const pieces = (start: number, end: number) =>
      piecesOf({ start, end }, runs, offsets).map((piece) =>
        piece.kind === "rows" ? `rows ${piece.start}-${piece.end}` : `spacer ${piece.height}`,
      );
    expect(pieces(0, 10)).toEqual(["spacer 40", "rows 1-2", "spacer 140", "rows 4-6", "spacer 160"]);
    expect(pieces(0, 3)).toEqual(["spacer 40", "rows 1-2", "spacer 40"]);
    expect(pieces(5, 10)).toEqual(["rows 5-6", "spacer 160"]);
    expect(pieces(7, 9)).toEqual(["spacer 80"]);
  });
});
