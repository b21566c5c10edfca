import { describe, expect, it } from "vitest";
import { changedSpan } from "./fieldEdit";

const apply = (before: string, { from, to, insert }: ReturnType<typeof changedSpan>) =>
  before.slice(0, from) + insert + before.slice(to);

describe("changedSpan", () => {
  it.each([
    [
      "wrap a word: one span from the first to the last change",
      "make it bold",
      "make it **bold**",
      { from: 8, to: 12, insert: "**bold**" },
    ],
    ["strip a marker", "# Title\nbody", "Title\nbody", { from: 0, to: 2, insert: "" }],
    ["whole text", "abc", "xyz", { from: 0, to: 3, insert: "xyz" }],
    ["append", "ab", "abc", { from: 2, to: 2, insert: "c" }],
    ["repeated letters keep the earliest start", "aaa", "aaaa", { from: 3, to: 3, insert: "a" }],
    // One emoji for another that shares its high surrogate: the pair is replaced whole.
    ["surrogate pair kept whole", "x\u{1F600}y", "x\u{1F601}y", { from: 1, to: 3, insert: "\u{1F601}" }],
    ["pair before a shared low half", "\u{1F600}", "\u{1F200}", { from: 0, to: 2, insert: "\u{1F200}" }],
  ])("%s", (_name, before, after, span) => {
    expect(changedSpan(before, after)).toEqual(span);
    expect(apply(before, changedSpan(before, after))).toBe(after);
  });

  it("always rebuilds the new text and never cuts a pair, over many seeded pairs", () => {
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    const pieces = ["a", "b", "\n", "#", " ", "\u{1F600}", "\u{1F601}", "\u{1F400}", "é"];
    const text = () =>
      Array.from(
        { length: Math.floor(random() * 8) },
        () => pieces[Math.floor(random() * pieces.length)],
      ).join("");
    const lone = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;
    for (let round = 0; round < 2000; round++) {
      const before = text();
      const after = text();
      const span = changedSpan(before, after);
      expect(apply(before, span)).toBe(after);
      expect(span.insert).not.toMatch(lone);
      expect(before.slice(span.from, span.to)).not.toMatch(lone);
    }
  });
});
