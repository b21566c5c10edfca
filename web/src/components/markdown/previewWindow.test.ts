import { describe, expect, it } from "vitest";
import type { PieceInfo } from "./previewBlocks";
import { estimatedHeight, PieceHeights, pieceNaming, pieceTop, pieceWindow, shownPieces } from "./previewWindow";

const piece = (key: string, names: string[] = []): PieceInfo => ({ key, elements: 1, names, size: 900, lines: 10 });

describe("pieceWindow", () => {
  const heights = [100, 100, 100, 100, 100, 100, 100, 100, 100, 100];
  it.each([
    ["the top, a screen of margin", 0, 100, 100, { first: 0, last: 2, above: 0, below: 700 }],
    ["the middle", 450, 100, 100, { first: 3, last: 6, above: 300, below: 300 }],
    ["the end", 900, 100, 100, { first: 7, last: 9, above: 700, below: 0 }],
    ["past the end (a shorter note)", 5_000, 100, 100, { first: 9, last: 9, above: 900, below: 0 }],
    ["a screen taller than the note", 0, 5_000, 0, { first: 0, last: 9, above: 0, below: 0 }],
  ])("%s", (_, top, height, margin, expected) => {
    expect(pieceWindow(heights, top, height, margin)).toEqual(expected);
  });

  it("draws every piece when none has a height yet (nothing laid out)", () => {
    expect(pieceWindow([0, 0, 0], 0, 800, 800)).toEqual({ first: 0, last: 2, above: 0, below: 0 });
  });

  it("draws nothing for no pieces", () => {
    expect(pieceWindow([], 0, 800, 800)).toEqual({ first: 0, last: -1, above: 0, below: 0 });
  });

  it("spacers and drawn pieces add up to the whole note, wherever it is scrolled", () => {
    const uneven = [30, 500, 0, 12, 800, 45, 45, 300];
    const total = uneven.reduce((sum, value) => sum + value, 0);
    for (let top = 0; top <= total; top += 37) {
      const shown = pieceWindow(uneven, top, 200, 100);
      const drawn = uneven.slice(shown.first, shown.last + 1).reduce((sum, value) => sum + value, 0);
      expect(shown.above + drawn + shown.below).toBe(total);
      expect(shown.above).toBe(pieceTop(uneven, shown.first));
    }
  });
});

describe("PieceHeights", () => {
  it("guesses until a piece is measured, and tells whether a measure changed anything", () => {
    const heights = new PieceHeights();
    expect(heights.of(piece("a"))).toBe(estimatedHeight(piece("a")));
    expect(heights.measure("a", 40)).toBe(true);
    expect(heights.measure("a", 40.2)).toBe(false);
    expect(heights.of(piece("a"))).toBe(40.2);
  });
});

describe("pieceNaming", () => {
  it("finds the piece of the first name that any piece holds", () => {
    const pieces = [piece("a", ["user-content-one"]), piece("b", ["user-content-two", "user-content-fn-x"])];
    expect(pieceNaming(pieces, ["user-content-fn-x"])).toBe(1);
    expect(pieceNaming(pieces, ["user-content-none", "user-content-one"])).toBe(0);
    expect(pieceNaming(pieces, ["user-content-none"])).toBe(-1);
  });
});

describe("shownPieces", () => {
  const arrived = Array.from({ length: 9 }, () => estimatedHeight({ lines: 200, size: 5_000 }));
  it.each([
    ["a long note's first pieces, just come, near the screen only", 1_000_000, { first: 0, last: 0 }],
    ["a short note's pieces, all of them", 45_000, { first: 0, last: 8 }],
  ])("draws %s", (_, noteLength, expected) => {
    expect(shownPieces(arrived, noteLength, 0, 1_000)).toMatchObject(expected);
  });
});
