import { describe, expect, it } from "vitest";
import { buildNoteTree, type TreeNote } from "./noteTree";
import { resultRows, sectionsOf, treeRows, type NoteListRow } from "./noteRows";

const note = (path: string, isPinned = false, updatedAt = "2024-01-01T00:00:00Z"): TreeNote => ({
  id: path,
  path,
  isPinned,
  updatedAt,
});

// A row as "depth kind name ^parent-row-index [position/size]", so a table reads like the list.
function described(rows: readonly NoteListRow[]): string[] {
  return rows.map((row) => {
    const name =
      row.kind === "note" ? row.note.path : row.kind === "heading" ? "Uncategorized" : row.folder.path;
    const place = "position" in row ? ` ${row.position}/${row.setSize}` : "";
    const open = row.kind === "folder" ? (row.expanded ? " open" : " closed") : "";
    return `${row.depth} ${row.kind} ${name}${open} ^${row.parent}${place}`;
  });
}

const notes = [
  note("Root.md"),
  note("Pinned.md", true),
  note("Work/Plan.md"),
  note("Work/Deep/Inner.md", true),
  note("Work/Deep/Dive.md"),
  note("Archive/Old.md", false, "2020-01-01T00:00:00Z"),
  note("Archive/New.md", false, "2025-01-01T00:00:00Z"),
];
const folders = ["Work", "Work/Deep", "Archive", "Empty"];

const ALL_CLOSED = [
  "0 note Pinned.md ^-1 1/2",
  "0 note Work/Deep/Inner.md ^-1 2/2",
  "0 folder Archive closed ^-1 1/3",
  "0 folder Empty closed ^-1 2/3",
  "0 folder Work closed ^-1 3/3",
  "0 heading Uncategorized ^-1",
  "0 note Root.md ^-1 1/1",
];

describe("the rows of the notes tree", () => {
  it.each([
    {
      open: [],
      rows: ALL_CLOSED,
    },
    {
      // Subfolders before notes; newest note first; an open folder with nothing says so.
      open: ["Work", "Work/Deep", "Archive", "Empty"],
      rows: [
        "0 note Pinned.md ^-1 1/2",
        "0 note Work/Deep/Inner.md ^-1 2/2",
        "0 folder Archive open ^-1 1/3",
        "1 note Archive/New.md ^2 1/2",
        "1 note Archive/Old.md ^2 2/2",
        "0 folder Empty open ^-1 2/3",
        "1 empty Empty ^5",
        "0 folder Work open ^-1 3/3",
        "1 folder Work/Deep open ^7 1/2",
        "2 note Work/Deep/Dive.md ^8 1/1",
        "1 note Work/Plan.md ^7 2/2",
        "0 heading Uncategorized ^-1",
        "0 note Root.md ^-1 1/1",
      ],
    },
    {
      // A folder inside a closed one stays hidden, even when it is open itself.
      open: ["Work/Deep"],
      rows: ALL_CLOSED,
    },
  ])("with $open open", ({ open, rows }) => {
    expect(described(treeRows(buildNoteTree(notes, folders), new Set(open)))).toEqual(rows);
  });

  it("heads the uncategorized notes only when there are folders", () => {
    const rows = treeRows(buildNoteTree([note("A.md"), note("B.md", true)], []), new Set());
    expect(described(rows)).toEqual(["0 note B.md ^-1 1/1", "0 note A.md ^-1 1/1"]);
    expect(sectionsOf(rows).map(({ section, start, end }) => [section, start, end])).toEqual([
      ["pinned", 0, 1],
      ["uncategorized", 1, 2],
    ]);
  });

  it("gives every row a key of its own, stable across a rebuild", () => {
    const build = () => treeRows(buildNoteTree(notes, folders), new Set(folders)).map((row) => row.key);
    const keys = build();
    expect(new Set(keys).size).toBe(keys.length);
    expect(build()).toEqual(keys);
  });

  it("lists search results flat, in the order found", () => {
    const rows = resultRows([note("Work/Plan.md"), note("Pinned.md", true)]);
    expect(described(rows)).toEqual(["0 note Work/Plan.md ^-1 1/2", "0 note Pinned.md ^-1 2/2"]);
    expect(sectionsOf(rows)).toEqual([{ section: "results", start: 0, end: 2 }]);
  });
});
