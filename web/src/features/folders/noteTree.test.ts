import { describe, expect, it } from "vitest";
import { buildNoteTree, type NoteFolder } from "./noteTree";

let clock = 0;
const note = (path: string, options: { pinned?: boolean; updated?: string } = {}) => ({
  id: path,
  path,
  isPinned: options.pinned ?? false,
  updatedAt: options.updated ?? new Date(Date.UTC(2026, 0, 1, 0, 0, clock++)).toISOString(),
});

const shape = (folder: NoteFolder): unknown => ({
  [`${folder.name} (${folder.noteCount})`]: [
    ...folder.folders.map(shape),
    ...folder.notes.map((n) => n.path),
  ],
});

describe("buildNoteTree", () => {
  it("arranges notes by folder, pinned first and apart, newest first", () => {
    const older = note("Work/a.md", { updated: "2026-01-01T00:00:00.000Z" });
    const newer = note("Work/b.md", { updated: "2026-02-01T00:00:00.000Z" });
    const tree = buildNoteTree(
      [
        older,
        note("Work/Deep/x/c.md"),
        note("Work/pinned.md", { pinned: true }),
        newer,
        note("root.md"),
        note("Unscanned/d.md"),
      ],
      ["Work", "Work/Deep", "Empty"],
    );
    expect(tree.total).toBe(6);
    expect(tree.pinned.map((n) => n.path)).toEqual(["Work/pinned.md"]);
    expect(tree.uncategorized.map((n) => n.path)).toEqual(["root.md"]);
    expect(tree.folders.map(shape)).toEqual([
      { "Empty (0)": [] },
      { "Unscanned (1)": ["Unscanned/d.md"] },
      { "Work (3)": [{ "Deep (1)": [{ "x (1)": ["Work/Deep/x/c.md"] }] }, "Work/b.md", "Work/a.md"] },
    ]);
  });

  it("gives a folder whose only notes are pinned a count of 0", () => {
    const tree = buildNoteTree([note("F/p.md", { pinned: true })], ["F"]);
    expect(tree.folders.map(shape)).toEqual([{ "F (0)": [] }]);
  });

  it("sorts names without case or accents, keeping the input order of equal names", () => {
    const tree = buildNoteTree([], ["b", "Zeta", "B", "éclair", "Apple", "ecl"]);
    expect(tree.folders.map((f) => f.name)).toEqual(["Apple", "b", "B", "ecl", "éclair", "Zeta"]);
  });

  it("keeps the store's order for equal times", () => {
    const same = "2026-03-01T00:00:00.000Z";
    const tree = buildNoteTree([note("b.md", { updated: same }), note("a.md", { updated: same })], []);
    expect(tree.uncategorized.map((n) => n.path)).toEqual(["b.md", "a.md"]);
  });
});
