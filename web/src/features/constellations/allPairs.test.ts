import { describe, expect, it } from "vitest";
import { similarPairs, strongestFirst, TermCorpus } from "./allPairs";
import { bruteForcePairs, corpus, type CorpusShape, type TestNote } from "./testCorpus";

const THRESHOLDS = [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9];

/** Unordered pairs ("a-b", a < b) at or above the lowest threshold, as the brute-force matrix gives them. */
const bruteForce = (notes: TestNote[]) => bruteForcePairs(notes, THRESHOLDS[0]);

function indexedPairs(notes: TestNote[]): Map<string, number> {
  const terms = new TermCorpus();
  for (const note of notes) terms.add(note);
  const pairs = similarPairs(terms.vectors(), THRESHOLDS[0]);
  const found = new Map<string, number>();
  for (let k = 0; k < pairs.strengths.length; k++) {
    if (pairs.first[k] >= pairs.second[k]) throw new Error(`pair ${k} is not in note order`);
    found.set(`${pairs.first[k]}-${pairs.second[k]}`, pairs.strengths[k]);
  }
  return found;
}

/** What differs between the two at one threshold: pairs only one side keeps, or values apart. */
function differences(expected: Map<string, number>, found: Map<string, number>, threshold: number): string[] {
  const atThreshold = (pairs: Map<string, number>) =>
    new Map([...pairs].filter(([, strength]) => strength >= threshold));
  const [want, got] = [atThreshold(expected), atThreshold(found)];
  const wrong: string[] = [];
  for (const [pair, strength] of want) {
    const value = got.get(pair);
    if (value === undefined) wrong.push(`${pair} missing (${strength})`);
    else if (Math.abs(value - strength) > 1e-12) wrong.push(`${pair} is ${value}, not ${strength}`);
  }
  for (const [pair, strength] of got) if (!want.has(pair)) wrong.push(`${pair} extra (${strength})`);
  return wrong;
}

const SHAPES: [string, CorpusShape, number][] = [
  ["a small vocabulary", { vocabulary: "small", notes: 50 }, 12],
  ["a small vocabulary, 400 notes", { vocabulary: "small", notes: 400 }, 3],
  ["a large vocabulary", { vocabulary: "large", notes: 120 }, 12],
  ["a large vocabulary, 400 notes", { vocabulary: "large", notes: 400 }, 3],
  ["long notes over a small vocabulary", { vocabulary: "small", notes: 300, long: true }, 3],
];

describe("similar pairs from the inverted index", () => {
  it.each(SHAPES)("equal the brute-force pairs over seeded corpora of %s", (_name, shape, seeds) => {
    for (let seed = 1; seed <= seeds; seed++) {
      const notes = corpus(seed * 7919 + shape.notes, shape);
      const [expected, found] = [bruteForce(notes), indexedPairs(notes)];
      for (const threshold of THRESHOLDS)
        expect(differences(expected, found, threshold), `seed ${seed} at ${threshold}`).toEqual([]);
    }
  });

  it("keeps some pairs at every threshold in the seeded corpora, so the comparison means something", () => {
    const pairs = bruteForce(corpus(3, { vocabulary: "small", notes: 400 }));
    for (const threshold of THRESHOLDS)
      expect([...pairs.values()].filter((strength) => strength >= threshold).length).toBeGreaterThan(0);
  });

  it.each([
    ["no notes", []],
    ["one note", [{ id: "a", title: "apple", content: "banana" }]],
    [
      "only empty notes",
      [
        { id: "a", title: "", content: "" },
        { id: "b", title: "", content: "" },
      ],
    ],
    [
      "every term in every note, so every weight is 0",
      [
        { id: "a", title: "Fruit", content: "apple banana" },
        { id: "b", title: "Fruit", content: "banana apple apple" },
      ],
    ],
  ])("finds none with %s", (_name, notes) => {
    const terms = new TermCorpus();
    for (const note of notes) terms.add(note);
    expect(similarPairs(terms.vectors(), 0.1).strengths).toHaveLength(0);
  });

  it("links notes of one repeated word to each other at full strength", () => {
    const notes = [
      { id: "a", title: "", content: "rocket rocket rocket" },
      { id: "b", title: "", content: "rocket" },
      { id: "c", title: "", content: "garden" },
    ];
    const terms = new TermCorpus();
    for (const note of notes) terms.add(note);
    const pairs = similarPairs(terms.vectors(), 0.1);
    expect([...pairs.first, ...pairs.second, ...pairs.strengths]).toEqual([0, 1, 1]);
  });
});

describe("strongest first", () => {
  it("orders by strength, then by the notes, and keeps each pair whole", () => {
    const ordered = strongestFirst({
      first: Int32Array.from([0, 2, 1, 0]),
      second: Int32Array.from([3, 3, 2, 1]),
      strengths: Float64Array.from([0.2, 0.9, 0.2, 0.5]),
    });
    expect([...ordered.strengths]).toEqual([0.9, 0.5, 0.2, 0.2]);
    expect([...ordered.first]).toEqual([2, 0, 0, 1]);
    expect([...ordered.second]).toEqual([3, 1, 3, 2]);
  });
});
