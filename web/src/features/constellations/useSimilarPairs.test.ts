import { act, renderHook } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { makeNote } from "@/testing/noteFactories";
import { FakeWorker } from "./fakeSimilarityWorker";
import { forgetSharedSimilarity, useSimilarPairs } from "./useSimilarPairs";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  FakeWorker.made = [];
  forgetSharedSimilarity();
});

const rockets = () => [
  makeNote({ id: "a", content: "rocket engines thrust" }),
  makeNote({ id: "b", content: "rocket engines fuel" }),
  makeNote({ id: "c", content: "garden flowers bloom" }),
  makeNote({ id: "d", content: "garden flowers water" }),
  makeNote({ id: "e", content: "quiet evening" }),
];

it("answers from one worker for the current notes only, and keeps it for the next notes", async () => {
  vi.stubGlobal("Worker", FakeWorker);
  vi.useFakeTimers();
  const first = rockets().slice(0, 2);
  const { result, rerender } = renderHook(({ notes }) => useSimilarPairs(notes, 0.05), {
    initialProps: { notes: first },
  });
  expect(result.current.pairs.count).toBe(0);
  const second = rockets();
  rerender({ notes: second });
  await act(async () => {
    await vi.runAllTimersAsync();
  });
  expect(result.current.pairs.complete).toBe(true);
  const pairs = Array.from({ length: result.current.pairs.count }, (_, k) => [
    result.current.pairs.first[k],
    result.current.pairs.second[k],
  ]);
  expect(pairs.sort()).toEqual([
    [0, 1],
    [2, 3],
  ]);
  expect(FakeWorker.made).toHaveLength(1);
});

it("answers at once when the map opens again over the same notes, without asking the worker again", async () => {
  vi.stubGlobal("Worker", FakeWorker);
  vi.useFakeTimers();
  const first = renderHook(() => useSimilarPairs(notesOnce, 0.05));
  await act(async () => {
    await vi.runAllTimersAsync();
  });
  const answered = first.result.current.pairs;
  expect(answered.complete).toBe(true);
  first.unmount();
  const computations = FakeWorker.made[0].messages.filter((message) => message.kind === "compute").length;
  // The same texts in new note objects, as the store hands out after a reload of the list.
  const again = renderHook(() =>
    useSimilarPairs(
      notesOnce.map((note) => ({ ...note })),
      0.05,
    ),
  );
  expect(again.result.current.pairs).toBe(answered);
  await act(async () => {
    await vi.runAllTimersAsync();
  });
  expect(FakeWorker.made[0].messages.filter((message) => message.kind === "compute")).toHaveLength(
    computations,
  );
});

it("drops the parts of older notes even when they arrive after the change", async () => {
  vi.stubGlobal("Worker", FakeWorker);
  vi.useFakeTimers();
  const older = rockets();
  const { result, rerender } = renderHook(({ notes }) => useSimilarPairs(notes, 0.05), {
    initialProps: { notes: older },
  });
  // The notes change before the worker has answered: its parts for the older ones are not kept.
  rerender({ notes: rockets().slice(2) });
  await act(async () => {
    await vi.runAllTimersAsync();
  });
  expect(result.current.pairs.count).toBe(1);
  expect([result.current.pairs.first[0], result.current.pairs.second[0]]).toEqual([0, 1]);
});

it("grows part by part before the last part is in", async () => {
  vi.stubGlobal("Worker", FakeWorker);
  vi.useFakeTimers();
  const { result } = renderHook(() => useSimilarPairs(notesOnce, 0.05));
  await act(async () => {
    await vi.advanceTimersByTimeAsync(350);
  });
  expect(result.current.pairs.count).toBeGreaterThan(0);
  expect(result.current.pairs.complete).toBe(false);
  await act(async () => {
    await vi.runAllTimersAsync();
  });
  expect(result.current.pairs.complete).toBe(true);
  expect(result.current.pairs.count).toBe(2);
});

// One array for the whole render, as the note store keeps its array until the notes change.
const notesOnce = rockets();

it("hands the first part to the page as soon as it arrives, the later ones gathered", async () => {
  vi.stubGlobal("Worker", FakeWorker);
  vi.useFakeTimers();
  const { result } = renderHook(() => useSimilarPairs(notesOnce, 0.05));
  // The notes are handed over after the first frame; the worker is asked a task later.
  await act(async () => {
    while (!FakeWorker.made[0]?.messages.some((message) => message.kind === "compute"))
      await vi.advanceTimersByTimeAsync(1);
  });
  // The first part arrives 200 ms after that, the second at 400 ms.
  await act(async () => {
    await vi.advanceTimersByTimeAsync(210);
  });
  expect(result.current.pairs.count).toBe(1);
});

it("hands the notes over once the page's frame is drawn, not in the render that shows it", async () => {
  vi.stubGlobal("Worker", FakeWorker);
  vi.useFakeTimers();
  const notes = rockets();
  renderHook(() => useSimilarPairs(notes, 0.05));
  await act(async () => {
    await vi.advanceTimersByTimeAsync(1);
  });
  expect(FakeWorker.made[0]?.messages ?? []).toEqual([]);
  await act(async () => {
    await vi.advanceTimersByTimeAsync(40);
  });
  expect(FakeWorker.made[0].messages.map((message) => message.kind)).toEqual(["texts", "compute"]);
});
