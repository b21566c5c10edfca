import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dismissToast, getToasts, resetToastsForTests, toast, TOAST_REMOVE_DELAY } from "./use-toast";

describe("toast store", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    resetToastsForTests();
    vi.useRealTimers();
  });

  it("keeps only the newest toast", () => {
    toast({ title: "First" });
    toast({ title: "Second", description: "two", variant: "destructive" });
    expect(getToasts()).toEqual([
      expect.objectContaining({ title: "Second", description: "two", variant: "destructive", open: true }),
    ]);
  });

  it("marks a closed toast and removes it once after the removal delay", () => {
    const { id } = toast({ title: "Saved" });
    dismissToast(id);
    dismissToast(id);
    expect(getToasts()[0]).toMatchObject({ id, open: false });
    vi.advanceTimersByTime(TOAST_REMOVE_DELAY - 1);
    expect(getToasts()).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(getToasts()).toHaveLength(0);
  });
});
