import { describe, expect, it } from "vitest";
import { keepEmpty } from "./keepEmpty";

describe("keepEmpty", () => {
  const empty: string[] = [];
  const emptyTally = {};
  it.each([
    ["two empty lists", empty, [], empty],
    ["two empty tallies", emptyTally, {}, emptyTally],
  ] as const)("keeps the current value for %s", (_name, current, next, kept) => {
    expect(keepEmpty<readonly unknown[] | Record<string, unknown>>(current, next)).toBe(kept);
  });

  it.each([
    ["a list that gained an entry", [], ["a"]],
    ["a list that lost its entries", ["a"], []],
    ["a tally that gained a count", {}, { "todos.json": 1 }],
    ["a tally that lost its counts", { "todos.json": 1 }, {}],
  ] as const)("takes the new value for %s", (_name, current, next) => {
    expect(keepEmpty<readonly unknown[] | Record<string, unknown>>(current, next)).toBe(next);
  });
});
