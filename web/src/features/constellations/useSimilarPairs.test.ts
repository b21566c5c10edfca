import { act, renderHook } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { makeNote } from "@/testing/noteFactories";
import { FakeWorker } from "./fakeSimilarityWorker";
import { useSimilarPairs } from "./useSimilarPairs";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  FakeWorker.made = [];
});

const rockets = () => [
  makeNote({ id: "a", content: "rocket engines thrust" }),
  makeNote({ id: "b", content: "rocket engines fuel" }),
  makeNote({ id: "c", content: "garden flowers bloom" }),
  makeNote({ id: "d", content: "garden flowers water" }),
  makeNote({ id: "e", content: "quiet evening" }),
];

it("answers from the worker for the current notes only, and stops the worker of older ones", async () => {
  vi.stubGlobal("Worker", FakeWorker);
  vi.useFakeTimers();
  const first = rockets().slice(0, 2);
  const { result, rerender } = renderHook(({ notes }) => useSimilarPairs(notes, 0.05), {
    initialProps: { notes: first },
  });
  expect(result.current.count).toBe(0);
  const second = rockets();
  rerender({ notes: second });
  expect(FakeWorker.made[0].terminated).toBe(true);
  await act(async () => {
    await vi.runAllTimersAsync();
  });
  expect(result.current.complete).toBe(true);
  const pairs = Array.from({ length: result.current.count }, (_, k) => [
    result.current.first[k],
    result.current.second[k],
  ]);
  expect(pairs.sort()).toEqual([
    [0, 1],
    [2, 3],
  ]);
  expect(FakeWorker.made[1].terminated).toBe(true);
});

it("drops the parts of older notes even when they arrive after the change", async () => {
  vi.stubGlobal("Worker", FakeWorker);
  vi.useFakeTimers();
  const older = rockets();
  const { result, rerender } = renderHook(({ notes }) => useSimilarPairs(notes, 0.05), {
    initialProps: { notes: older },
  });
  const stale = FakeWorker.made[0];
  rerender({ notes: rockets().slice(2) });
  // The old worker still answers (as a message already on its way would): nothing of it is kept.
  stale.terminated = false;
  await act(async () => {
    await vi.runAllTimersAsync();
  });
  expect(result.current.count).toBe(1);
  expect([result.current.first[0], result.current.second[0]]).toEqual([0, 1]);
});

it("grows part by part before the last part is in", async () => {
  vi.stubGlobal("Worker", FakeWorker);
  vi.useFakeTimers();
  const { result } = renderHook(() => useSimilarPairs(notesOnce, 0.05));
  await act(async () => {
    await vi.advanceTimersByTimeAsync(350);
  });
  expect(result.current.count).toBeGreaterThan(0);
  expect(result.current.complete).toBe(false);
  await act(async () => {
    await vi.runAllTimersAsync();
  });
  expect(result.current.complete).toBe(true);
  expect(result.current.count).toBe(2);
});

// One array for the whole render, as the note store keeps its array until the notes change.
const notesOnce = rockets();

it("hands the first part to the page as soon as it arrives, the later ones gathered", async () => {
  vi.stubGlobal("Worker", FakeWorker);
  vi.useFakeTimers();
  const { result } = renderHook(() => useSimilarPairs(notesOnce, 0.05));
  // The first part arrives at 200 ms, the second at 400 ms.
  await act(async () => {
    await vi.advanceTimersByTimeAsync(210);
  });
  expect(result.current.count).toBe(1);
});
