import { readHeadsHere, type HeadReader, type HeadReading, type HeadToRead } from "./headReadings";

/**
 * Heads read by a worker of their own, so parsing thousands of them leaves the page's thread
 * free for drawing. The worker is made ahead of the first read (it loads while the program
 * walks the folder) and let go once no read waits on it. Where no worker can be made, or it
 * fails, the heads are read in the page's own thread: the same function reads them either way.
 */
interface Waiting {
  heads: readonly HeadToRead[];
  resolve: (readings: HeadReading[]) => void;
}

let worker: Worker | null = null;
let broken = false;
let nextId = 0;
const waiting = new Map<number, Waiting>();

function makeWorker(): Worker | null {
  if (broken || typeof Worker === "undefined") return null;
  try {
    const made = new Worker(new URL("./heads.worker.ts", import.meta.url), { type: "module" });
    made.onmessage = (event: MessageEvent<{ id: number; readings: HeadReading[] }>) => {
      const request = waiting.get(event.data.id);
      waiting.delete(event.data.id);
      request?.resolve(event.data.readings);
      if (waiting.size === 0) letGo();
    };
    made.onerror = (event) => {
      event.preventDefault();
      console.warn("The note heads' worker failed; reading them in the page", event.message);
      broken = true;
      letGo();
      readWaitingHere();
    };
    return made;
  } catch (error) {
    console.warn("No worker for the note heads; reading them in the page", error);
    broken = true;
    return null;
  }
}

function letGo() {
  worker?.terminate();
  worker = null;
}

function readWaitingHere() {
  const stranded = [...waiting.values()];
  waiting.clear();
  for (const request of stranded) void readHeadsHere(request.heads).then(request.resolve);
}

/** Makes the worker now, so it has loaded by the time the first heads arrive. */
export function prepareHeadsWorker(): void {
  worker ??= makeWorker();
}

export const readHeadsInWorker: HeadReader = (heads) => {
  worker ??= makeWorker();
  const current = worker;
  if (!current) return readHeadsHere(heads);
  return new Promise((resolve) => {
    const id = nextId++;
    waiting.set(id, { heads, resolve });
    current.postMessage({ id, heads });
  });
};
