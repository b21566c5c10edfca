import { useEffect, useMemo, useState } from "react";
import type { Note } from "@/lib/storage";
import { noteSimilarityMatrix, type SimilarityMatrix, type SimilarityRequest } from "./similarity";

const EMPTY: SimilarityMatrix = new Map();

/**
 * The notes' similarity matrix, computed in a Web Worker so the window never waits for it:
 * empty until the worker answers for the current notes. Where workers do not exist
 * (the unit tests' document), it is computed in place.
 */
export function useSimilarityMatrix(notes: readonly Note[], floor: number): SimilarityMatrix {
  const inPlace = typeof Worker === "undefined";
  const local = useMemo(
    () => (inPlace ? noteSimilarityMatrix(notes, { floor }) : null),
    [inPlace, notes, floor],
  );
  const [answer, setAnswer] = useState<{ notes: readonly Note[]; matrix: SimilarityMatrix } | null>(null);

  useEffect(() => {
    if (inPlace) return;
    const worker = new Worker(new URL("./similarity.worker.ts", import.meta.url), { type: "module" });
    worker.onmessage = (event: MessageEvent<{ matrix: SimilarityMatrix }>) => {
      setAnswer({ notes, matrix: event.data.matrix });
      worker.terminate();
    };
    worker.onerror = (event) => console.error("The similarity worker failed", event.message);
    const request: SimilarityRequest = {
      notes: notes.map(({ id, title, content }) => ({ id, title, content })),
      floor,
    };
    worker.postMessage(request);
    return () => worker.terminate();
  }, [inPlace, notes, floor]);

  if (local) return local;
  return answer?.notes === notes ? answer.matrix : EMPTY;
}
