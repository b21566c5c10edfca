import { describe, expect, it } from "vitest";
import { findMatches, matchIndexAt, replaceAllMatches, replaceMatch, stepMatchIndex } from "./matching";

describe("findMatches", () => {
  it.each([
    ["empty query", "abc", "", []],
    [
      "literal dot",
      "a.b axb A.B",
      ".",
      [
        [1, 2],
        [9, 10],
      ],
    ],
    [
      "regex characters",
      "x(1+2)*y (1+2)",
      "(1+2)",
      [
        [1, 6],
        [9, 14],
      ],
    ],
    [
      "case ignored both ways",
      "Plan plan PLAN",
      "pLaN",
      [
        [0, 4],
        [5, 9],
        [10, 14],
      ],
    ],
    [
      "non-overlapping",
      "aaaa",
      "aa",
      [
        [0, 2],
        [2, 4],
      ],
    ],
    [
      "final sigma folds",
      "ΟΔΟΣ οδος",
      "οδοσ",
      [
        [0, 4],
        [5, 9],
      ],
    ],
    [
      "astral characters keep offsets",
      "😀 Ab 😀 ab",
      "ab",
      [
        [3, 5],
        [9, 11],
      ],
    ],
  ])("%s", (_name, text, query, expected) => {
    expect(findMatches(text, query).map((m) => [m.start, m.end])).toEqual(expected);
  });
});

describe("stepMatchIndex", () => {
  it.each([
    [0, 0, 1, -1],
    [-1, 3, 1, 0],
    [-1, 3, -1, 2],
    [7, 3, 1, 0],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [1, 3, 1, 2],
  ] as const)("current %i of %i going %i gives %i", (current, count, direction, expected) => {
    expect(stepMatchIndex(current, count, direction)).toBe(expected);
  });
});

describe("matchIndexAt", () => {
  const matches = [
    { start: 2, end: 4 },
    { start: 8, end: 10 },
  ];
  it.each([
    [-5, 0],
    [3, 0],
    [4, 1],
    [9, 1],
    [11, 0],
  ])("position %i gives %i", (position, expected) => {
    expect(matchIndexAt(matches, position)).toBe(expected);
  });
  it("gives -1 without matches", () => expect(matchIndexAt([], 3)).toBe(-1));
});

describe("replacing", () => {
  it("goes on after a longer replacement that contains the query", () => {
    const text = "cat dog cat";
    const first = findMatches(text, "cat")[0];
    const { text: next, nextPosition } = replaceMatch(text, first, "concat");
    expect(next).toBe("concat dog cat");
    const matches = findMatches(next, "cat");
    expect(matches[matchIndexAt(matches, nextPosition)]).toEqual({ start: 11, end: 14 });
  });

  it("replaces every range in one pass and counts them", () => {
    expect(replaceAllMatches("a-a-a", findMatches("a-a-a", "A"), "bb")).toEqual({
      text: "bb-bb-bb",
      count: 3,
    });
    expect(replaceAllMatches("abc", [], "x")).toEqual({ text: "abc", count: 0 });
  });
});
