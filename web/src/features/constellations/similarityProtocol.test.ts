import { describe, expect, it } from "vitest";
import { seededRandom } from "@/testing/seededRandom";
import { similarPairs, TermCorpus } from "./allPairs";
import { NO_PAIRS, pairsAtOrAbove, similarCounts, SimilarPairsStore } from "./similarPairsStore";
import {
  NOTES_PER_MESSAGE,
  sendNotes,
  similarityResponder,
  type NotesMessage,
  type PairsPart,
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

/** Sends the notes in seeded batch sizes and collects every part the responder posts. */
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
  let start = 0;
  do {
    const end = Math.min(notes.length, start + 1 + Math.floor(random() * 80));
    respond({
      generation,
      floor: FLOOR,
      firstFloor,
      notes: notes.slice(start, end),
      last: end === notes.length,
    });
    start = end;
  } while (start < notes.length);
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

  it("starts afresh when notes of a new generation come in mid-way", () => {
    const older = corpus(11, { vocabulary: "small", notes: 120 });
    const newer = corpus(12, { vocabulary: "large", notes: 90 });
    const parts: PairsPart[] = [];
    const respond = similarityResponder((part) => parts.push(part), 25);
    respond({ generation: 1, floor: FLOOR, notes: older.slice(0, 60), last: false });
    respond({ generation: 2, floor: FLOOR, notes: newer.slice(0, 50), last: false });
    respond({ generation: 2, floor: FLOOR, notes: newer.slice(50), last: true });
    expect(new Set(parts.map((part) => part.generation))).toEqual(new Set([2]));
    expect(new Set(flatten(parts).map(({ a, b, strength }) => `${a}-${b}:${strength}`))).toEqual(
      expectedPairs(newer),
    );
  });
});

describe("sending the notes", () => {
  it.each([0, 1, NOTES_PER_MESSAGE, NOTES_PER_MESSAGE + 1, 3 * NOTES_PER_MESSAGE + 7])(
    "sends %i notes in bounded messages, one per task, in order, the last one marked",
    (count) => {
      const notes = Array.from({ length: count }, (_, k) => ({
        id: `${k}`,
        title: `t${k}`,
        content: `c${k}`,
      }));
      const messages: NotesMessage[] = [];
      const tasks: (() => void)[] = [];
      sendNotes(
        notes,
        { generation: 4, floor: FLOOR },
        (message) => messages.push(message),
        (run) => tasks.push(run),
      );
      // The first message goes at once; each later one waits for its own task.
      expect(messages).toHaveLength(1);
      while (tasks.length > 0) {
        const before = messages.length;
        tasks.shift()!();
        expect(messages.length).toBe(before + 1);
      }
      for (const message of messages) expect(message.notes.length).toBeLessThanOrEqual(NOTES_PER_MESSAGE);
      expect(messages.flatMap((message) => message.notes)).toEqual(
        notes.map(({ title, content }) => ({ title, content })),
      );
      expect(messages.map((message) => message.last)).toEqual(
        messages.map((_, k) => k === messages.length - 1),
      );
      expect(new Set(messages.map((message) => message.generation))).toEqual(new Set([4]));
    },
  );

  it("sends nothing more once stopped", () => {
    const notes = Array.from({ length: 2 * NOTES_PER_MESSAGE + 1 }, () => ({ title: "", content: "" }));
    const messages: NotesMessage[] = [];
    const tasks: (() => void)[] = [];
    const stop = sendNotes(
      notes,
      { generation: 1, floor: FLOOR },
      (m) => messages.push(m),
      (run) => tasks.push(run),
    );
    stop();
    tasks.forEach((run) => run());
    expect(messages).toHaveLength(1);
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
