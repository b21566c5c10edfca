import { describe, expect, it } from "vitest";
import { seededRandom } from "@/testing/seededRandom";
import { similarPairs, TermCorpus } from "./allPairs";
import { NO_PAIRS, pairsAtOrAbove, similarCounts, SimilarPairsStore } from "./similarPairsStore";
import {
  MessageQueue,
  NOTES_PER_MESSAGE,
  similarityResponder,
  type PairsPart,
  type SimilarityMessage,
} from "./similarityProtocol";
import { corpus, type TestNote } from "./testCorpus";

const FLOOR = 0.1;

function expectedPairs(notes: TestNote[]): Set<string> {
  const terms = new TermCorpus();
  for (const note of notes) terms.add(note);
  const pairs = similarPairs(terms.vectors(), FLOOR);
  return new Set(
    Array.from(pairs.strengths, (strength, k) => `${pairs.first[k]}-${pairs.second[k]}:${strength}`),
  );
}

/**
 * Sends the notes' texts in seeded batches and out of order, some first with a text they later
 * lose (as a note edited while the bodies arrive), then asks for the pairs; collects every part.
 */
function answer(
  notes: TestNote[],
  random: () => number,
  pairsPerPart: number,
  firstFloor?: number,
  generation = 1,
): PairsPart[] {
  const parts: PairsPart[] = [];
  const respond = similarityResponder((part, transfer) => {
    expect(transfer).toEqual([part.first.buffer, part.second.buffer, part.strengths.buffer]);
    parts.push(part);
  }, pairsPerPart);
  const shuffled = [...notes].sort(() => random() - 0.5);
  const earlier = shuffled
    .filter(() => random() < 0.2)
    .map((note) => ({ ...note, content: "stale words here" }));
  respond({ kind: "texts", notes: earlier });
  let start = 0;
  while (start < shuffled.length) {
    const end = Math.min(shuffled.length, start + 1 + Math.floor(random() * 80));
    respond({ kind: "texts", notes: shuffled.slice(start, end) });
    start = end;
  }
  respond({ kind: "compute", generation, order: notes.map((note) => note.id), floor: FLOOR, firstFloor });
  return parts;
}

const flatten = (parts: PairsPart[]) =>
  parts.flatMap((part) =>
    Array.from(part.strengths, (strength, k) => ({ a: part.first[k], b: part.second[k], strength })),
  );

describe("the worker's answer in parts", () => {
  it("holds every pair once, strongest first across parts, each part bounded, the last one marked", () => {
    for (let seed = 1; seed <= 8; seed++) {
      const random = seededRandom(seed);
      const notes = corpus(seed, { vocabulary: "small", notes: 150 + seed * 20 });
      const pairsPerPart = 1 + Math.floor(random() * 40);
      // Half the seeds ask for the stronger pairs first, from a floor anywhere up to 0.9.
      const firstFloor = seed % 2 === 0 ? FLOOR + random() * 0.8 : undefined;
      const parts = answer(notes, random, pairsPerPart, firstFloor);
      const pairs = flatten(parts);
      const expected = expectedPairs(notes);
      expect(new Set(pairs.map(({ a, b, strength }) => `${a}-${b}:${strength}`))).toEqual(expected);
      // Each once: no pair answered by both stages.
      expect(pairs).toHaveLength(expected.size);
      expect(pairs.length).toBeGreaterThan(pairsPerPart);
      for (let k = 1; k < pairs.length; k++)
        expect(pairs[k].strength).toBeLessThanOrEqual(pairs[k - 1].strength);
      for (const part of parts) expect(part.strengths.length).toBeLessThanOrEqual(pairsPerPart);
      expect(parts.map((part) => part.last)).toEqual(parts.map((_, k) => k === parts.length - 1));
    }
  });

  it.each([undefined, 0.3])(
    "answers one empty last part when no pair is similar (first floor %s)",
    (firstFloor) => {
      const parts = answer([{ id: "a", title: "", content: "apple" }], seededRandom(1), 10, firstFloor);
      expect(parts).toHaveLength(1);
      expect(parts[0]).toMatchObject({ generation: 1, last: true });
      expect(parts[0].strengths).toHaveLength(0);
    },
  );

  it("answers the pairs above the first floor before it has looked for the weaker ones", () => {
    const notes = corpus(5, { vocabulary: "small", notes: 200 });
    const strong = answer(notes, seededRandom(5), 100000, 0.5);
    // The stronger pairs go in parts of their own, the weaker ones after.
    expect(strong.length).toBeGreaterThanOrEqual(2);
    expect(Math.min(...strong[0].strengths)).toBeGreaterThanOrEqual(0.5);
    expect(Math.max(...strong[1].strengths)).toBeLessThan(0.5);
  });

  it("weighs each computation over the notes of its own order only, forgetting the notes left out", () => {
    const older = corpus(11, { vocabulary: "small", notes: 120 });
    const newer = corpus(12, { vocabulary: "large", notes: 90 }).map((note) => ({
      ...note,
      id: `new-${note.id}`,
    }));
    const parts: PairsPart[] = [];
    const respond = similarityResponder((part) => parts.push(part), 25);
    respond({ kind: "texts", notes: older });
    respond({ kind: "compute", generation: 1, order: older.map((note) => note.id), floor: FLOOR });
    respond({ kind: "texts", notes: newer });
    respond({ kind: "compute", generation: 2, order: newer.map((note) => note.id), floor: FLOOR });
    const of = (generation: number) => parts.filter((part) => part.generation === generation);
    const set = (found: PairsPart[]) =>
      new Set(flatten(found).map(({ a, b, strength }) => `${a}-${b}:${strength}`));
    expect(set(of(1))).toEqual(expectedPairs(older));
    expect(set(of(2))).toEqual(expectedPairs(newer));
    // The older notes were forgotten: asked for again without their texts, they have no tokens.
    respond({ kind: "compute", generation: 3, order: older.map((note) => note.id), floor: FLOOR });
    expect(flatten(of(3))).toEqual([]);
  });
});

describe("sending to the worker", () => {
  it.each([0, 1, NOTES_PER_MESSAGE, NOTES_PER_MESSAGE + 1, 3 * NOTES_PER_MESSAGE + 7])(
    "sends %i texts in bounded messages, one per task, in order, the computation after them",
    (count) => {
      const notes = Array.from({ length: count }, (_, k) => ({
        id: `${k}`,
        title: `t${k}`,
        content: `c${k}`,
      }));
      const messages: SimilarityMessage[] = [];
      const tasks: (() => void)[] = [];
      const queue = new MessageQueue(
        (message) => messages.push(message),
        (run) => tasks.push(run),
      );
      queue.texts(notes);
      queue.compute({ kind: "compute", generation: 4, order: notes.map((note) => note.id), floor: FLOOR });
      // Nothing goes while the page is busy; each message waits for its own task.
      expect(messages).toHaveLength(0);
      while (tasks.length > 0) {
        const before = messages.length;
        tasks.shift()!();
        expect(messages.length).toBe(before + 1);
      }
      const texts = messages.flatMap((message) => (message.kind === "texts" ? [message.notes] : []));
      for (const batch of texts) expect(batch.length).toBeLessThanOrEqual(NOTES_PER_MESSAGE);
      expect(texts.flat()).toEqual(notes);
      expect(messages.map((message) => message.kind)).toEqual([...texts.map(() => "texts"), "compute"]);
    },
  );

  it("sends only the newest of the computations still waiting, after every text", () => {
    const messages: SimilarityMessage[] = [];
    const tasks: (() => void)[] = [];
    const queue = new MessageQueue(
      (message) => messages.push(message),
      (run) => tasks.push(run),
    );
    queue.compute({ kind: "compute", generation: 1, order: [], floor: FLOOR });
    queue.texts([{ id: "a", title: "", content: "" }]);
    queue.compute({ kind: "compute", generation: 2, order: ["a"], floor: FLOOR });
    while (tasks.length > 0) tasks.shift()!();
    expect(messages.map((message) => (message.kind === "compute" ? message.generation : "texts"))).toEqual([
      "texts",
      2,
    ]);
  });
});

const part = (generation: number, strengths: number[], last: boolean): PairsPart => ({
  generation,
  first: Int32Array.from(strengths, (_, k) => k),
  second: Int32Array.from(strengths, (_, k) => k + 1),
  strengths: Float64Array.from(strengths),
  last,
});

describe("the page's store of parts", () => {
  it("keeps the parts of its generation in order and drops stale ones and any after the last", () => {
    const store = new SimilarPairsStore(7);
    expect(store.add(part(7, [0.9, 0.8], false))).toBe(true);
    expect(store.add(part(6, [0.95], false))).toBe(false);
    const early = store.view();
    expect(store.add(part(7, Array(2000).fill(0.5), false))).toBe(true);
    expect(store.add(part(7, [0.2], true))).toBe(true);
    expect(store.add(part(7, [0.1], true))).toBe(false);
    const view = store.view();
    expect(view.count).toBe(2003);
    expect(view.complete).toBe(true);
    expect([view.strengths[0], view.strengths[1], view.strengths[2], view.strengths[2002]]).toEqual([
      0.9, 0.8, 0.5, 0.2,
    ]);
    expect([view.first[2], view.second[2]]).toEqual([0, 1]);
    // A view handed out earlier still shows what it showed.
    expect(Array.from(early.strengths.subarray(0, early.count))).toEqual([0.9, 0.8]);
  });

  it.each([
    [[], 0.1, 0],
    [[0.9, 0.5, 0.3, 0.3, 0.1], 0.3, 4],
    [[0.9, 0.5, 0.3, 0.3, 0.1], 0.31, 2],
    [[0.9, 0.5, 0.3, 0.3, 0.1], 0.1, 5],
    [[0.9, 0.5, 0.3, 0.3, 0.1], 0.95, 0],
  ])("of %j, those at or above %f number %i", (strengths, threshold, expected) => {
    expect(
      pairsAtOrAbove({ strengths: Float64Array.from(strengths), count: strengths.length }, threshold),
    ).toBe(expected);
  });

  it("counts each note's similar notes over the pairs shown", () => {
    const view = {
      ...NO_PAIRS,
      first: Int32Array.from([0, 0, 2]),
      second: Int32Array.from([1, 2, 3]),
      count: 3,
    };
    expect(Array.from(similarCounts(view, 2, 4))).toEqual([2, 1, 1, 0]);
  });
});
