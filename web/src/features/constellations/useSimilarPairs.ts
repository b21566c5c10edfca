import { useEffect, useSyncExternalStore } from "react";
import type { Note } from "@/lib/storage";
import { afterNextFrame } from "./afterNextFrame";
import { SharedSimilarity, type EngineMaker, type SimilarityStatus } from "./sharedSimilarity";
import type { PairsView } from "./similarPairsStore";
import { similarityResponder, type PairsPart } from "./similarityProtocol";

const workerEngine: EngineMaker = (receive) => {
  const worker = new Worker(new URL("./similarity.worker.ts", import.meta.url), { type: "module" });
  worker.onmessage = (event: MessageEvent<PairsPart>) => receive(event.data);
  worker.onerror = (event) => console.error("The similarity worker failed", event.message);
  return { post: (message) => worker.postMessage(message) };
};

// Where workers do not exist (the unit tests' document) the same responder answers in place.
const inPlaceEngine: EngineMaker = (receive) => ({ post: similarityResponder((part) => receive(part)) });

const shared = new Map<string, SharedSimilarity>();

/** The one computation of these floors for the whole page, made on first use. */
function sharedFor(floor: number, firstFloor: number | undefined): SharedSimilarity {
  const key = `${floor}/${firstFloor}`;
  let similarity = shared.get(key);
  if (!similarity) {
    similarity = new SharedSimilarity(
      typeof Worker === "undefined" ? inPlaceEngine : workerEngine,
      floor,
      firstFloor,
    );
    shared.set(key, similarity);
  }
  return similarity;
}

/** Forgets every computation, as a fresh page would (for tests). */
export function forgetSharedSimilarity() {
  shared.clear();
}

/**
 * The similar pairs of the notes (indices into `notes`), strongest first, at or above `floor`,
 * worked out in a Web Worker shared by the whole page: they grow part by part, and hold nothing
 * of another set of texts. The pairs at or above `firstFloor` come first (the map's first
 * threshold), as finding them alone is quicker. None while bodies are still being read: the
 * weights depend on every note's text.
 */
export function useSimilarPairs(
  notes: readonly Note[],
  floor: number,
  firstFloor?: number,
): { pairs: PairsView; status: SimilarityStatus } {
  const similarity = sharedFor(floor, firstFloor);
  useSyncExternalStore(similarity.subscribe, similarity.snapshot);
  // Handed over in a task of its own after the frame: going through ten thousand notes and
  // copying their texts out would otherwise hold the frame that first shows the page.
  useEffect(() => afterNextFrame(() => similarity.feed(notes)), [similarity, notes]);
  return { pairs: similarity.viewOf(notes), status: similarity.status(notes) };
}
