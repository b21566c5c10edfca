import { afterEach, describe, expect, it, vi } from "vitest";
import { readHead, readHeadsHere, type HeadToRead } from "./headReadings";

const HEADS: HeadToRead[] = [
  { head: "---\ntags: [a, b]\npinned: true\n---\nbody", complete: true },
  { head: "---\nstarred: yes\nupdated: 2024-05-01T10:00:00.000Z\n---\n", complete: false },
  { head: "---\ntags: [open", complete: false },
  { head: "No front matter", complete: true },
];

/** Stands in for the browser's worker: answers as the heads' worker does, or fails. */
class StandInWorker {
  static made: StandInWorker[] = [];
  static failing = false;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  terminated = false;
  constructor() {
    StandInWorker.made.push(this);
  }
  postMessage({ id, heads }: { id: number; heads: HeadToRead[] }) {
    setTimeout(() => {
      if (StandInWorker.failing) {
        this.onerror?.({ message: "worker script failed", preventDefault: () => undefined } as ErrorEvent);
        return;
      }
      this.onmessage?.({ data: { id, readings: structuredClone(heads.map(readHead)) } } as MessageEvent);
    });
  }
  terminate() {
    this.terminated = true;
  }
}

async function freshClient() {
  vi.resetModules();
  return import("./headsInWorker");
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  StandInWorker.made = [];
  StandInWorker.failing = false;
});

describe("the note heads read by a worker", () => {
  it("gives what the page's own reading gives, and lets the worker go once nothing waits", async () => {
    vi.stubGlobal("Worker", StandInWorker);
    const { prepareHeadsWorker, readHeadsInWorker } = await freshClient();
    prepareHeadsWorker();
    const [first, second] = await Promise.all([readHeadsInWorker(HEADS), readHeadsInWorker(HEADS.slice(1))]);
    expect(first).toEqual(await readHeadsHere(HEADS));
    expect(second).toEqual(await readHeadsHere(HEADS.slice(1)));
    expect(StandInWorker.made).toHaveLength(1);
    expect(StandInWorker.made[0].terminated).toBe(true);
    // The next read makes a worker again.
    await readHeadsInWorker(HEADS);
    expect(StandInWorker.made).toHaveLength(2);
  });

  it("reads in the page when the worker fails, and makes no worker after that", async () => {
    vi.stubGlobal("Worker", StandInWorker);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    StandInWorker.failing = true;
    const { readHeadsInWorker } = await freshClient();
    expect(await readHeadsInWorker(HEADS)).toEqual(await readHeadsHere(HEADS));
    StandInWorker.failing = false;
    expect(await readHeadsInWorker(HEADS)).toEqual(await readHeadsHere(HEADS));
    expect(StandInWorker.made).toHaveLength(1);
  });

  it("reads in the page where there are no workers", async () => {
    vi.stubGlobal("Worker", undefined);
    const { readHeadsInWorker } = await freshClient();
    expect(await readHeadsInWorker(HEADS)).toEqual(await readHeadsHere(HEADS));
  });
});
