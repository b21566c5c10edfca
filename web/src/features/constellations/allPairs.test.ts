import { describe, expect, it } from "vitest";
import { seededRandom } from "@/testing/seededRandom";
import { similarPairs, strongestFirst, TermCorpus } from "./allPairs";
import { noteSimilarityMatrix } from "./similarity";

interface TestNote {
  id: string;
  title: string;
  content: string;
}

const SMALL_VOCABULARY = (
  "alpha beta gamma delta plan idea meeting project draft review notes garden travel " +
  "budget reading music recipe design research code release sprint goal habit health " +
  "family friend letter journal summary question answer chapter outline task list " +
  "morning evening weekend market river mountain city library coffee tea book film"
).split(" ");

const NON_ASCII = ["café", "crème", "naïve", "Übung", "größe", "пример", "日本語", "emoji😀tag", "façade"];

function largeVocabulary(random: () => number, size: number): string[] {
  const letters = "abcdefghijklmnopqrstuvwxyz0123456789_";
  return Array.from({ length: size }, () => {
    let word = "";
    const length = 3 + Math.floor(random() * 7);
    for (let k = 0; k < length; k++) word += letters[Math.floor(random() * letters.length)];
    return word;
  });
}

interface CorpusShape {
  vocabulary: "small" | "large";
  notes: number;
}

/**
 * Notes grouped around a few topics, so the similarities spread from 0 to 1 and every
 * threshold keeps some pairs; mixed with the odd notes the tokeniser has to get right.
 */
function corpus(seed: number, shape: CorpusShape): TestNote[] {
  const random = seededRandom(seed);
  const pick = <T,>(list: readonly T[]) => list[Math.floor(random() * list.length)];
  const vocabulary = shape.vocabulary === "small" ? SMALL_VOCABULARY : largeVocabulary(random, 3000);
  const topics = Array.from({ length: 3 + Math.floor(random() * 8) }, () =>
    Array.from({ length: 4 + Math.floor(random() * 12) }, () => pick(vocabulary)),
  );
  const stopWords = ["the", "and", "of", "is", "we", "an", "ox", "a"];
  const words = (count: number, topic: string[]) =>
    Array.from({ length: count }, () => {
      const k = random();
      if (k < 0.6) return pick(topic);
      if (k < 0.85) return pick(vocabulary);
      if (k < 0.92) return pick(stopWords);
      if (k < 0.96) return pick(NON_ASCII);
      return pick(vocabulary).toUpperCase() + pick([".", ",", "!", "-", "\n", "\t"]);
    });
  return Array.from({ length: shape.notes }, (_, index) => {
    const id = `note-${index}.md`;
    const kind = random();
    if (kind < 0.05) return { id, title: "", content: "" };
    if (kind < 0.1) {
      const word = pick([...vocabulary, ...NON_ASCII]);
      return { id, title: "", content: Array(1 + Math.floor(random() * 20)).fill(word).join(" ") };
    }
    if (kind < 0.13) return { id, title: pick(NON_ASCII), content: NON_ASCII.join(" ") };
    const topic = pick(topics);
    const title = words(1 + Math.floor(random() * 3), topic).join(" ");
    return { id, title, content: words(2 + Math.floor(random() * 60), topic).join(" ") };
  });
}

const THRESHOLDS = [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9];

/** Unordered pairs ("a-b", a < b) at or above the lowest threshold, as the brute-force matrix gives them. */
function bruteForcePairs(notes: TestNote[]): Map<string, number> {
  const matrix = noteSimilarityMatrix(notes, { floor: THRESHOLDS[0] });
  const index = new Map(notes.map((note, k) => [note.id, k]));
  const pairs = new Map<string, number>();
  for (const [source, row] of matrix)
    for (const [target, strength] of row) {
      const [a, b] = [index.get(source)!, index.get(target)!];
      if (a < b) pairs.set(`${a}-${b}`, strength);
    }
  return pairs;
}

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
];

describe("similar pairs from the inverted index", () => {
  it.each(SHAPES)("equal the brute-force pairs over seeded corpora of %s", (_name, shape, seeds) => {
    for (let seed = 1; seed <= seeds; seed++) {
      const notes = corpus(seed * 7919 + shape.notes, shape);
      const [expected, found] = [bruteForcePairs(notes), indexedPairs(notes)];
      for (const threshold of THRESHOLDS)
        expect(differences(expected, found, threshold), `seed ${seed} at ${threshold}`).toEqual([]);
    }
  });

  it("keeps some pairs at every threshold in the seeded corpora, so the comparison means something", () => {
    const pairs = bruteForcePairs(corpus(3, { vocabulary: "small", notes: 400 }));
    for (const threshold of THRESHOLDS)
      expect([...pairs.values()].filter((strength) => strength >= threshold).length).toBeGreaterThan(0);
  });

  it.each([
    ["no notes", []],
    ["one note", [{ id: "a", title: "apple", content: "banana" }]],
    ["only empty notes", [{ id: "a", title: "", content: "" }, { id: "b", title: "", content: "" }]],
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
