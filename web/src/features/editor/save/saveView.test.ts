import { describe, expect, it } from "vitest";
import { noteA } from "@/testing/noteFactories";
import { openNote, type OpenNoteState } from "@/lib/storage/openNote";
import { computeSaveView, sameSnapshot, type SaveViewFacts } from "./saveView";
import type { SaveSnapshot, SaveStatus } from "./saveTypes";

const note = noteA;

const clean = openNote(note());
const edited: OpenNoteState = { ...clean, status: "dirty", editor: { ...clean.editor, content: "mine" } };
const draft = openNote(null);
const facts = (over: Partial<SaveViewFacts> = {}): SaveViewFacts => ({
  writing: false,
  errorMessage: null,
  isNew: false,
  inputPath: undefined,
  ...over,
});

describe("computeSaveView", () => {
  it.each<[string, OpenNoteState, SaveViewFacts, SaveStatus, boolean]>([
    ["a clean note is saved", clean, facts(), "saved", false],
    ["edits are unsaved", edited, facts(), "unsaved", true],
    ["a new empty draft is not saved", draft, facts({ isNew: true }), "not-saved", false],
    ["a write under way shows saving over edits", edited, facts({ writing: true }), "saving", true],
    ["the model's own save shows saving", { ...edited, status: "saving" }, facts(), "saving", true],
    ["a failed save shows the error over edits", edited, facts({ errorMessage: "x" }), "error", true],
    ["saving wins over an error", edited, facts({ writing: true, errorMessage: "x" }), "saving", true],
    [
      "a conflict wins over saving",
      { ...edited, status: "conflict" },
      facts({ writing: true }),
      "conflict",
      true,
    ],
    [
      "a removal wins over everything",
      { ...edited, status: "removed" },
      facts({ writing: true }),
      "removed",
      true,
    ],
    ["a closed note has no edits", { ...edited, status: "closed" }, facts(), "saved", false],
  ])("%s", (_name, model, given, status, isDirty) => {
    const view = computeSaveView(model, given);
    expect(view.status).toBe(status);
    expect(view.isDirty).toBe(isDirty);
  });

  it("shows the question only while it is asked, with the base's path before the host's", () => {
    const asked = computeSaveView(
      { ...edited, status: "conflict", asking: true },
      facts({ inputPath: "B.md" }),
    );
    expect(asked).toMatchObject({ hasConflict: true, isRemoved: false, conflictPath: "A.md" });
    const hidden = computeSaveView({ ...edited, status: "removed", asking: false }, facts());
    expect(hidden).toMatchObject({ hasConflict: false, isRemoved: false });
    expect(computeSaveView(draft, facts({ inputPath: "B.md" })).conflictPath).toBe("B.md");
  });
});

describe("sameSnapshot", () => {
  const tags: SaveSnapshot["tags"] = [];
  const base: SaveSnapshot = { title: "A", content: "x", tags, isPinned: false, isStarred: false };
  it.each<[string, SaveSnapshot | null, boolean]>([
    ["the same fields", { ...base }, true],
    ["nothing to compare", null, false],
    ["another title", { ...base, title: "B" }, false],
    ["another body", { ...base, content: "y" }, false],
    ["an equal but new tag list", { ...base, tags: [] }, false],
    ["another pin", { ...base, isPinned: true }, false],
    ["another star", { ...base, isStarred: true }, false],
  ])("%s", (_name, other, same) => {
    expect(sameSnapshot(base, other)).toBe(same);
  });
});
