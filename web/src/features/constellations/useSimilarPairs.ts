import { useEffect, useMemo, useState } from "react";
import type { Note } from "@/lib/storage";
import { similarPairs, strongestFirst, TermCorpus } from "./allPairs";
import { NO_PAIRS, SimilarPairsStore, type PairsView } from "./similarPairsStore";
import { sendNotes, type PairsPart } from "./similarityProtocol";

// Parts arriving close together reach the page as one update; the first at once.
const UPDATE_EVERY_MS = 100;

let nextGeneration = 1;

function pairsInPlace(notes: readonly Note[], floor: number): PairsView {
  const corpus = new TermCorpus();
  for (const note of notes) corpus.add(note);
  const pairs = strongestFirst(similarPairs(corpus.vectors(), floor));
  return { ...pairs, count: pairs.strengths.length, complete: true };
}

/**
 * The similar pairs of the notes (indices into `notes`), strongest first, at or above `floor`,
 * worked out in a Web Worker: they grow part by part, and hold nothing of an older set of
 * notes. The pairs at or above `firstFloor` come first (the map's first threshold), as finding
 * them alone is quicker. Where workers do not exist (the unit tests' document), they are
 * computed in place.
 */
export function useSimilarPairs(notes: readonly Note[], floor: number, firstFloor?: number): PairsView {
  const inPlace = typeof Worker === "undefined";
  const local = useMemo(() => (inPlace ? pairsInPlace(notes, floor) : null), [inPlace, notes, floor]);
  const [answer, setAnswer] = useState<{ notes: readonly Note[]; view: PairsView } | null>(null);

  useEffect(() => {
    if (inPlace) return;
    const store = new SimilarPairsStore(nextGeneration++);
    const worker = new Worker(new URL("./similarity.worker.ts", import.meta.url), { type: "module" });
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A part already on its way when the notes change must not replace the newer answer.
    let current = true;
    let published = false;
    const publish = () => {
      timer = undefined;
      published = true;
      setAnswer({ notes, view: store.view() });
    };
    worker.onmessage = (event: MessageEvent<PairsPart>) => {
      if (!current || !store.add(event.data)) return;
      if (event.data.last || !published) {
        clearTimeout(timer);
        publish();
        if (event.data.last) worker.terminate();
      } else if (timer === undefined) {
        timer = setTimeout(publish, UPDATE_EVERY_MS);
      }
    };
    worker.onerror = (event) => console.error("The similarity worker failed", event.message);
    const stopSending = sendNotes(notes, { generation: store.generation, floor, firstFloor }, (message) =>
      worker.postMessage(message),
    );
    return () => {
      current = false;
      stopSending();
      clearTimeout(timer);
      worker.terminate();
    };
  }, [inPlace, notes, floor, firstFloor]);

  if (local) return local;
  return answer?.notes === notes ? answer.view : NO_PAIRS;
}
