import { BODY_BATCH_SIZE, readInBatches, type LoadProgress, type NoteReader } from "./loadNotes";
import type { ReadOutcome } from "./noteIndex";

/** Bodies being read behind a listed index. */
export interface BodyLoad {
  /** Settles once every body was handed over, or the load was stopped. */
  done: Promise<void>;
  /** No batch is handed over after this; reads already out are let go. */
  stop(): void;
}

/**
 * Reads the bodies of `paths` in small batches, two out at once, and hands each batch to
 * `take` in order, each in a task of its own, so the page stays responsive while they
 * arrive. A failed batch read fails its notes, as a failed full read would.
 */
export function loadBodiesBehind(
  paths: readonly string[],
  read: NoteReader,
  take: (reads: ReadOutcome[]) => void,
  onProgress: LoadProgress,
  batchSize = BODY_BATCH_SIZE,
): BodyLoad {
  let stopped = false;
  onProgress(0, paths.length);
  const done = readInBatches(paths, read, take, onProgress, batchSize, () => stopped).catch((error: unknown) => {
    console.error("Failed to read note bodies", error);
  });
  return {
    done,
    stop: () => {
      stopped = true;
    },
  };
}

/** Why a note listed before its body was read cannot take new text yet. */
export function bodyPendingText(path: string): string {
  return `${path} is still being read. Try again in a moment.`;
}
