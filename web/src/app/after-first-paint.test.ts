import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { afterFirstPaint } from "./after-first-paint";

// A paint timeline the test drives: entries already there, and observers told of new ones.
let painted: string[] = [];
let observers: { callback: PerformanceObserverCallback; disconnected: boolean }[] = [];
function paint(name: string) {
  painted.push(name);
  for (const observer of observers) {
    if (observer.disconnected) continue;
    const list = { getEntries: () => [{ name }] } as unknown as PerformanceObserverEntryList;
    observer.callback(list, {} as PerformanceObserver);
  }
}

function stubPaintTimeline(supported: boolean) {
  vi.spyOn(performance, "getEntriesByType").mockImplementation(
    (type: string) => (type === "paint" ? painted.map((name) => ({ name })) : []) as PerformanceEntryList,
  );
  class FakeObserver {
    static supportedEntryTypes = supported ? ["paint"] : [];
    private entry: { callback: PerformanceObserverCallback; disconnected: boolean };
    constructor(callback: PerformanceObserverCallback) {
      this.entry = { callback, disconnected: false };
      observers.push(this.entry);
    }
    observe() {}
    disconnect() {
      this.entry.disconnected = true;
    }
  }
  vi.stubGlobal("PerformanceObserver", FakeObserver);
}

beforeEach(() => {
  vi.useFakeTimers();
  painted = [];
  observers = [];
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("work held back until the first paint", () => {
  it("waits for the first contentful paint, not an earlier blank one, and runs once", () => {
    stubPaintTimeline(true);
    const task = vi.fn();
    afterFirstPaint(task, 3000);
    paint("first-paint");
    expect(task).not.toHaveBeenCalled();
    paint("first-contentful-paint");
    expect(task).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(5000);
    paint("first-contentful-paint");
    expect(task).toHaveBeenCalledTimes(1);
  });

  it("runs at once, still after the current task, when the page has painted already", () => {
    stubPaintTimeline(true);
    painted = ["first-paint", "first-contentful-paint"];
    const task = vi.fn();
    afterFirstPaint(task, 3000);
    expect(task).not.toHaveBeenCalled();
    vi.advanceTimersByTime(0);
    expect(task).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(5000);
    expect(task).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["an engine that reports no paints", false],
    ["a paint that never comes", true],
  ])("runs once the time limit has passed for %s", (_case, supported) => {
    stubPaintTimeline(supported);
    const task = vi.fn();
    afterFirstPaint(task, 3000);
    vi.advanceTimersByTime(2999);
    expect(task).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(task).toHaveBeenCalledTimes(1);
    paint("first-contentful-paint");
    expect(task).toHaveBeenCalledTimes(1);
  });

  it("runs at the time limit where the page has no PerformanceObserver at all", () => {
    vi.spyOn(performance, "getEntriesByType").mockReturnValue([]);
    vi.stubGlobal("PerformanceObserver", undefined);
    const task = vi.fn();
    afterFirstPaint(task, 3000);
    vi.advanceTimersByTime(3000);
    expect(task).toHaveBeenCalledTimes(1);
  });
});
