import { act, renderHook } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { makeNote } from "@/testing/noteFactories";
import { noteSimilarityMatrix, type SimilarityRequest } from "./similarity";
import { useSimilarityMatrix } from "./useSimilarityMatrix";

// A stand-in for the browser's Worker that answers like the similarity worker, later.
class FakeWorker {
  static made: FakeWorker[] = [];
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  terminated = false;
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage(request: SimilarityRequest) {
    setTimeout(() => {
      if (this.terminated) return;
      const matrix = noteSimilarityMatrix(request.notes, { floor: request.floor });
      this.onmessage?.({ data: { matrix } } as MessageEvent);
    });
  }
  terminate() {
    this.terminated = true;
  }
}

afterEach(() => {
  vi.unstubAllGlobals();
  FakeWorker.made = [];
});

it("answers from the worker for the current notes only, and stops the worker of older ones", async () => {
  vi.stubGlobal("Worker", FakeWorker);
  vi.useFakeTimers();
  const first = [
    makeNote({ id: "a", content: "rocket engines thrust" }),
    makeNote({ id: "b", content: "rocket engines fuel" }),
  ];
  const { result, rerender } = renderHook(({ notes }) => useSimilarityMatrix(notes, 0.05), {
    initialProps: { notes: first },
  });
  expect(result.current.size).toBe(0);
  const second = [...first, makeNote({ id: "c", content: "garden flowers" })];
  rerender({ notes: second });
  expect(FakeWorker.made[0].terminated).toBe(true);
  await act(async () => {
    await vi.runAllTimersAsync();
  });
  expect([...result.current.keys()]).toEqual(["a", "b", "c"]);
  expect(result.current.get("a")?.get("b")).toBeGreaterThan(0);
  vi.useRealTimers();
});
