import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Note } from "@/lib/storage";
import { makeNote } from "@/testing/noteFactories";
import { seededRandom } from "@/testing/seededRandom";
import { SharedSimilarity, type EngineMaker } from "./sharedSimilarity";
import { similarityResponder, type PairsPart, type SimilarityMessage } from "./similarityProtocol";
import { bruteForcePairs, corpus } from "./testCorpus";

const FLOOR = 0.1;
const FIRST_FLOOR = 0.3;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

/** The responder in place, recording what reaches it; parts can be held back to arrive late. */
function recordingEngine() {
  const messages: SimilarityMessage[] = [];
  let deliver: (part: PairsPart) => void = () => {};
  const held: PairsPart[] = [];
  const state = { holding: false };
  const make: EngineMaker = (receive) => {
    deliver = receive;
    const respond = similarityResponder((part) => (state.holding ? held.push(part) : receive(part)), 7);
    return {
      post: (message) => {
        messages.push(message);
        respond(message);
      },
    };
  };
  const computes = () => messages.filter((message) => message.kind === "compute").length;
  const release = () => held.splice(0).forEach((part) => deliver(part));
  return { make, messages, computes, state, release };
}

const asNotes = (texts: { id: string; title: string; content: string }[]): Note[] =>
  texts.map(({ id, title, content }) => makeNote({ path: id, title, content }));

const bruteForce = (notes: readonly Note[]) => bruteForcePairs(notes, FLOOR);

function shown(similarity: SharedSimilarity, notes: readonly Note[]): Map<string, number> {
  const view = similarity.viewOf(notes);
  const pairs = new Map<string, number>();
  for (let k = 0; k < view.count; k++) pairs.set(`${view.first[k]}-${view.second[k]}`, view.strengths[k]);
  return pairs;
}

/** The notes as the store lists them while bodies arrive: `arrived` of them hold their text. */
function withBodiesOf(full: readonly Note[], arrived: ReadonlySet<number>): Note[] {
  return full.map((note, k) =>
    arrived.has(k) ? note : { ...note, content: "", bodyPending: true as const },
  );
}

describe("the shared similar pairs", () => {
  it("computes once, after the last body, and gives exactly the brute-force pairs (seeded)", async () => {
    for (let seed = 1; seed <= 6; seed++) {
      const random = seededRandom(seed);
      const full = asNotes(
        corpus(seed * 31, { vocabulary: seed % 2 ? "small" : "large", notes: 120 + seed * 15 }),
      );
      const engine = recordingEngine();
      const similarity = new SharedSimilarity(engine.make, FLOOR, FIRST_FLOOR);
      const arrived = new Set<number>();
      let steps = 0;
      // Bodies arrive in several batches in list order, as the store reads them; each batch a new array.
      while (arrived.size < full.length) {
        const end = Math.min(full.length, arrived.size + 1 + Math.floor(random() * 60));
        for (let k = arrived.size; k < end; k++) arrived.add(k);
        steps++;
        const notes = withBodiesOf(full, arrived);
        similarity.feed(notes);
        await vi.runAllTimersAsync();
        if (arrived.size < full.length) {
          expect(similarity.status(notes)).toBe("waiting-for-bodies");
          expect(similarity.viewOf(notes).count).toBe(0);
        }
      }
      expect(steps).toBeGreaterThan(2);
      const last = withBodiesOf(full, arrived);
      expect(similarity.status(last)).toBe("complete");
      expect(engine.computes()).toBe(1);
      expect(shown(similarity, last)).toEqual(bruteForce(full));
      expect(bruteForce(full).size).toBeGreaterThan(0);
      // Each text went over once.
      const sent = engine.messages.flatMap((message) => (message.kind === "texts" ? message.notes : []));
      expect(sent.map((note) => note.id).sort()).toEqual(full.map((note) => note.id).sort());
    }
  });

  it("gives the strongest pairs first, across every part", async () => {
    const notes = asNotes(corpus(3, { vocabulary: "small", notes: 150 }));
    const similarity = new SharedSimilarity(recordingEngine().make, FLOOR, FIRST_FLOOR);
    similarity.feed(notes);
    await vi.runAllTimersAsync();
    const { strengths, count } = similarity.viewOf(notes);
    expect(count).toBeGreaterThan(7);
    for (let k = 1; k < count; k++) expect(strengths[k]).toBeLessThanOrEqual(strengths[k - 1]);
  });

  it("does not compute again for the same texts in new note objects, nor for a change the texts do not see", async () => {
    const engine = recordingEngine();
    const similarity = new SharedSimilarity(engine.make, FLOOR, FIRST_FLOOR);
    const notes = asNotes(corpus(8, { vocabulary: "small", notes: 80 }));
    similarity.feed(notes);
    await vi.runAllTimersAsync();
    const view = similarity.viewOf(notes);
    const pinned = notes.map((note, k) => (k === 3 ? { ...note, isPinned: true, tags: [] } : { ...note }));
    similarity.feed(pinned);
    await vi.runAllTimersAsync();
    expect(engine.computes()).toBe(1);
    // The same view serves the new objects: nothing downstream starts over.
    expect(similarity.viewOf(pinned)).toBe(view);
  });

  it("computes again for an edit, a note added or removed, and answers the new texts exactly", async () => {
    const engine = recordingEngine();
    const similarity = new SharedSimilarity(engine.make, FLOOR, FIRST_FLOOR);
    const notes = asNotes(corpus(9, { vocabulary: "small", notes: 90 }));
    similarity.feed(notes);
    await vi.runAllTimersAsync();
    const edited = notes.map((note, k) =>
      k === 5 ? { ...note, content: `${notes[0].content} ${note.content}` } : note,
    );
    const changes = [edited, edited.slice(1), [...edited.slice(1), makeNote({ content: notes[2].content })]];
    for (const [step, changed] of changes.entries()) {
      similarity.feed(changed);
      // Until the new answer is in, the old pairs are not shown for the new notes.
      expect(similarity.viewOf(changed).count).toBe(0);
      await vi.runAllTimersAsync();
      expect(engine.computes()).toBe(step + 2);
      expect(shown(similarity, changed)).toEqual(bruteForce(changed));
    }
  });

  it("drops the parts of an older computation arriving after a newer one started", async () => {
    const engine = recordingEngine();
    const similarity = new SharedSimilarity(engine.make, FLOOR, FIRST_FLOOR);
    const older = asNotes(corpus(11, { vocabulary: "small", notes: 70 }));
    engine.state.holding = true;
    similarity.feed(older);
    await vi.runAllTimersAsync();
    engine.state.holding = false;
    const newer = older.slice(10);
    similarity.feed(newer);
    await vi.runAllTimersAsync();
    const expected = shown(similarity, newer);
    engine.release();
    await vi.runAllTimersAsync();
    expect(shown(similarity, newer)).toEqual(expected);
    expect(expected).toEqual(bruteForce(newer));
    expect(similarity.viewOf(older).count).toBe(0);
  });

  it("shows nothing and waits while any body is still being read", async () => {
    const engine = recordingEngine();
    const similarity = new SharedSimilarity(engine.make, FLOOR, FIRST_FLOOR);
    const full = asNotes(corpus(12, { vocabulary: "small", notes: 40 }));
    const partial = withBodiesOf(full, new Set([0, 1, 2]));
    similarity.feed(partial);
    await vi.runAllTimersAsync();
    expect(engine.computes()).toBe(0);
    expect(similarity.status(partial)).toBe("waiting-for-bodies");
  });
});
