import type { StorageBackend } from "./backends/backend";
import type { StorageRoot } from "./types";

/**
 * The page's file writes in flight, shown on the document element as
 * `data-writes-in-flight` and `data-writes-finished`. Whoever reads the folder from
 * outside while the page works in it (a sync check, the end-to-end harness) reads it
 * when nothing is in flight and takes the read again when the finished count moved
 * meanwhile: a write swaps a temporary file in, and a walk that meets it half done
 * sees a name vanish or an empty file.
 */
export const WRITES_IN_FLIGHT_ATTRIBUTE = "data-writes-in-flight";
export const WRITES_FINISHED_ATTRIBUTE = "data-writes-finished";

/** Every method that changes the folder. */
const WRITING_METHODS = [
  "ensurePath",
  "writeTextAtomic",
  "writeBytes",
  "remove",
  "writeDataFile",
  "writeNoteFile",
  "moveNoteFile",
  "deleteNoteFile",
  "renameNoteCase",
] as const satisfies readonly (keyof StorageBackend<StorageRoot>)[];

let inFlight = 0;
let finished = 0;

function publish(): void {
  if (typeof document === "undefined") return;
  const root = document.documentElement;
  root.setAttribute(WRITES_IN_FLIGHT_ATTRIBUTE, String(inFlight));
  root.setAttribute(WRITES_FINISHED_ATTRIBUTE, String(finished));
}

async function tracked<T>(work: () => Promise<T>): Promise<T> {
  inFlight++;
  publish();
  try {
    return await work();
  } finally {
    inFlight--;
    finished++;
    publish();
  }
}

/** `backend` with every folder change counted while it runs. */
export function countingWrites<R extends StorageRoot>(backend: StorageBackend<R>): StorageBackend<R> {
  const counted: StorageBackend<R> = { ...backend };
  for (const method of WRITING_METHODS) {
    const original = backend[method] as (...args: unknown[]) => Promise<unknown>;
    (counted as unknown as Record<string, unknown>)[method] = (...args: unknown[]) =>
      tracked(() => original.apply(backend, args));
  }
  return counted;
}
