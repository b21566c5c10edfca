import { afterEach, expect, it, vi } from "vitest";
import { afterNextFrame } from "./afterNextFrame";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

/** Frames the test draws by hand; each step's timer runs with `vi.runOnlyPendingTimers`. */
function handDrawnFrames() {
  const callbacks: FrameRequestCallback[] = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => callbacks.push(callback));
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  return () => {
    for (const callback of callbacks.splice(0)) callback(0);
    vi.runOnlyPendingTimers();
  };
}

it("runs steps asked for together one per frame, in order, after the frame and not in it", () => {
  const drawFrame = handDrawnFrames();
  const ran: string[] = [];
  afterNextFrame(() => ran.push("layout"));
  afterNextFrame(() => ran.push("texts"));
  afterNextFrame(() => ran.push("list"));
  expect(ran).toEqual([]);
  drawFrame();
  expect(ran).toEqual(["layout"]);
  drawFrame();
  expect(ran).toEqual(["layout", "texts"]);
  drawFrame();
  drawFrame();
  expect(ran).toEqual(["layout", "texts", "list"]);
});

it("never runs a cancelled step, and gives its frame to the next one", () => {
  const drawFrame = handDrawnFrames();
  const ran: string[] = [];
  const cancelFirst = afterNextFrame(() => ran.push("first"));
  const cancelSecond = afterNextFrame(() => ran.push("second"));
  afterNextFrame(() => ran.push("third"));
  cancelFirst();
  drawFrame();
  expect(ran).toEqual(["second"]);
  cancelSecond();
  drawFrame();
  expect(ran).toEqual(["second", "third"]);
  drawFrame();
  expect(ran).toEqual(["second", "third"]);
});

it("goes on with the next steps after a step that throws", () => {
  const drawFrame = handDrawnFrames();
  const ran: string[] = [];
  afterNextFrame(() => {
    throw new Error("broken step");
  });
  afterNextFrame(() => ran.push("next"));
  expect(drawFrame).toThrow("broken step");
  drawFrame();
  expect(ran).toEqual(["next"]);
});
