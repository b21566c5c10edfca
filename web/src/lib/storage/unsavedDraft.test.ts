import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  dropUnsavedDraft,
  flushUnsavedDraft,
  keepUnsavedDraft,
  readUnsavedDraft,
  UNSAVED_DRAFT_KEY,
  type UnsavedDraft,
} from "./unsavedDraft";

const draft = (content: string, owner = "editor-1"): UnsavedDraft => ({
  owner,
  root: "desktop:/ws",
  path: "Plan.md",
  directory: "",
  title: "Plan",
  content,
  tags: [],
  base: { revision: "1-2-3", title: "Plan", content: "plan" },
});

const stored = () => window.localStorage.getItem(UNSAVED_DRAFT_KEY);

describe("the kept unsaved text", () => {
  let writes: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    vi.useFakeTimers();
    window.localStorage.clear();
    writes = vi.spyOn(Storage.prototype, "setItem");
  });
  afterEach(() => {
    flushUnsavedDraft();
    writes.mockRestore();
    vi.useRealTimers();
  });

  it("gathers a burst of typing into one write of the latest text", () => {
    for (let i = 1; i <= 50; i += 1) keepUnsavedDraft(draft("x".repeat(i)));
    expect(writes).not.toHaveBeenCalled();
    vi.advanceTimersByTime(300);
    expect(writes).toHaveBeenCalledTimes(1);
    expect(JSON.parse(stored() ?? "null").content).toBe("x".repeat(50));
  });

  it.each([
    ["the page goes away", () => window.dispatchEvent(new Event("pagehide"))],
    ["a flush is asked for", () => flushUnsavedDraft()],
    ["it is read", () => void readUnsavedDraft()],
  ])("is written at once when %s", (when, trigger) => {
    keepUnsavedDraft(draft(`typed just before ${when}`));
    trigger();
    expect(JSON.parse(stored() ?? "null").content).toBe(`typed just before ${when}`);
  });

  it("lets waiting text of its owner go when the edits are dropped, and keeps another owner's", () => {
    keepUnsavedDraft(draft("mine"));
    dropUnsavedDraft("editor-1");
    vi.advanceTimersByTime(300);
    expect(stored()).toBeNull();
    keepUnsavedDraft(draft("theirs", "editor-2"));
    dropUnsavedDraft("editor-1");
    vi.advanceTimersByTime(300);
    expect(JSON.parse(stored() ?? "null").content).toBe("theirs");
  });
});
