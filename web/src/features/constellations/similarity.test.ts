import { describe, expect, it } from "vitest";
import {
  contentLinksAt,
  cosineSimilarity,
  noteSimilarityMatrix,
  similarityTokens,
  SIMILARITY_STOP_WORDS,
  termWeights,
} from "./similarity";

const note = (id: string, content: string, title = "") => ({ id, title, content });

describe("similarity tokens", () => {
  it.each([
    ["lower-cases and keeps repeats", "Apple apple APPLE", ["apple", "apple", "apple"]],
    ["drops words of one or two letters and stop words", "an ox is at the barn with them", ["barn"]],
    [
      "turns punctuation into breaks and keeps underscores",
      "well-known snake_case: yes!",
      ["well", "known", "snake_case", "yes"],
    ],
    ["splits at letters outside ASCII", "café crème", ["caf"]],
    ["keeps digits", "year 2024 q42", ["year", "2024", "q42"]],
  ])("%s", (_name, content, tokens) => {
    expect(similarityTokens({ title: "", content })).toEqual(tokens);
  });

  it("counts the title like the text", () => {
    expect(similarityTokens({ title: "Zebra Crossing", content: "" })).toEqual(["zebra", "crossing"]);
  });

  it("knows the 63 stop words", () => {
    expect(SIMILARITY_STOP_WORDS.size).toBe(63);
  });
});

describe("note similarity", () => {
  it.each([
    ["no notes", []],
    ["one note", [note("a", "apple banana")]],
  ])("with %s there are no content links", (_name, notes) => {
    expect(contentLinksAt(noteSimilarityMatrix(notes), 0.1)).toEqual([]);
  });

  it("does not link two notes alike in every word: each term is in every note and weighs 0", () => {
    const matrix = noteSimilarityMatrix([
      note("a", "apple banana", "Fruit"),
      note("b", "apple banana", "Fruit"),
    ]);
    expect(matrix.get("a")!.get("b") ?? 0).toBe(0);
    expect(contentLinksAt(matrix, 0.1)).toEqual([]);
  });

  it("links two notes sharing a word the third lacks, both ways, once the threshold allows", () => {
    const notes = [note("a", "apple banana"), note("b", "apple cherry"), note("c", "durian elderberry")];
    const matrix = noteSimilarityMatrix(notes);
    const shared = Math.log(3 / 2) ** 2;
    const expected = shared / (shared + Math.log(3) ** 2);
    expect(matrix.get("a")!.get("b")).toBeCloseTo(expected, 12);
    expect(matrix.get("b")!.get("a")).toBeCloseTo(expected, 12);
    // A pair without a shared weighted term is left out: its similarity is 0.
    expect([...matrix.get("a")!.keys()]).toEqual(["b"]);
    expect([...matrix.get("c")!.keys()]).toEqual([]);

    expect(contentLinksAt(matrix, 0.3)).toEqual([]);
    expect(noteSimilarityMatrix(notes, { floor: expected + 0.01 }).get("a")!.size).toBe(0);
    expect(contentLinksAt(matrix, expected)).toEqual([
      { sourceId: "a", targetId: "b", strength: matrix.get("a")!.get("b") },
      { sourceId: "b", targetId: "a", strength: matrix.get("a")!.get("b") },
    ]);
  });

  it("agrees with the cosine of the weight vectors for every pair", () => {
    const notes = [
      note("a", "red green blue red"),
      note("b", "green blue yellow", "Colours"),
      note("c", "red yellow purple colours"),
      note("d", "nothing shared here"),
    ];
    const weights = termWeights(notes);
    const matrix = noteSimilarityMatrix(notes);
    for (let i = 0; i < notes.length; i++)
      for (let j = 0; j < notes.length; j++) {
        if (i === j) continue;
        const expected = cosineSimilarity(weights[i], weights[j]);
        expect(matrix.get(notes[i].id)!.get(notes[j].id) ?? 0).toBeCloseTo(expected, 12);
      }
    expect(contentLinksAt(matrix, 0.1).length).toBeGreaterThan(0);
  });

  it("gives 0 for a vector without weight", () => {
    expect(cosineSimilarity(new Map(), new Map([["x", 1]]))).toBe(0);
    expect(cosineSimilarity(new Map([["x", 2]]), new Map([["x", 3]]))).toBeCloseTo(1, 12);
  });
});
