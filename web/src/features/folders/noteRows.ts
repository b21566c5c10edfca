import type { NoteFolder, NoteTree, TreeNote } from "./noteTree";

/**
 * The notes list as the flat run of rows it shows, top to bottom: what a list that draws only
 * the rows in view, and its keys, work over. Builds nothing of the page.
 */

/** The part of the list a row sits in; each is drawn as its own labelled list. */
export type RowSection = "pinned" | "folders" | "uncategorized" | "results";

interface RowBase {
  /** Stable across rebuilds, so a row keeps its element, its focus and its tab stop. */
  key: string;
  /** How far in the row is drawn: 0 at the top level, one more per folder around it. */
  depth: number;
  /** The index of the folder row holding this one, or -1. */
  parent: number;
  section: RowSection;
}

/** A row that is one of a set (a folder's members, the pinned notes): its place for assistive tech. */
interface Member {
  position: number;
  setSize: number;
}

export type NoteListRow<N extends TreeNote = TreeNote> =
  | (RowBase & Member & { kind: "note"; note: N })
  | (RowBase & Member & { kind: "folder"; folder: NoteFolder<N>; expanded: boolean })
  | (RowBase & { kind: "empty"; folder: NoteFolder<N> })
  | (RowBase & { kind: "heading" });

export type RowKind = NoteListRow["kind"];

export const isNavigable = (row: NoteListRow) => row.kind === "note" || row.kind === "folder";

export const noteRowKey = (id: string) => `note:${id}`;

function noteRows<N extends TreeNote>(
  notes: readonly N[],
  section: RowSection,
  depth: number,
  parent: number,
  first = 1,
  setSize = notes.length,
): NoteListRow<N>[] {
  return notes.map((note, index) => ({
    kind: "note",
    key: noteRowKey(note.id),
    note,
    depth,
    parent,
    section,
    position: first + index,
    setSize,
  }));
}

/**
 * The rows of the tree with the folders in `expanded` open: the pinned notes, then each folder
 * followed (when open) by its subfolders and its notes, or an "Empty folder" line, then the
 * notes outside every folder, under a heading only when there are folders.
 */
export function treeRows<N extends TreeNote>(
  tree: NoteTree<N>,
  expanded: ReadonlySet<string>,
): NoteListRow<N>[] {
  const rows: NoteListRow<N>[] = noteRows(tree.pinned, "pinned", 0, -1);

  const addFolder = (folder: NoteFolder<N>, depth: number, parent: number, member: Member) => {
    const index = rows.length;
    const open = expanded.has(folder.path);
    rows.push({
      kind: "folder",
      key: `folder:${folder.path}`,
      folder,
      expanded: open,
      depth,
      parent,
      section: "folders",
      ...member,
    });
    if (!open) return;
    const setSize = folder.folders.length + folder.notes.length;
    folder.folders.forEach((child, at) => addFolder(child, depth + 1, index, { position: at + 1, setSize }));
    rows.push(...noteRows(folder.notes, "folders", depth + 1, index, folder.folders.length + 1, setSize));
    if (setSize === 0) {
      rows.push({
        kind: "empty",
        key: `empty:${folder.path}`,
        folder,
        depth: depth + 1,
        parent: index,
        section: "folders",
      });
    }
  };
  tree.folders.forEach((folder, at) =>
    addFolder(folder, 0, -1, { position: at + 1, setSize: tree.folders.length }),
  );

  if (tree.uncategorized.length > 0 && tree.folders.length > 0) {
    rows.push({
      kind: "heading",
      key: "heading:uncategorized",
      depth: 0,
      parent: -1,
      section: "uncategorized",
    });
  }
  rows.push(...noteRows(tree.uncategorized, "uncategorized", 0, -1));
  return rows;
}

/** The rows of a search or filter: its notes, flat, in the order found. */
export function resultRows<N extends TreeNote>(notes: readonly N[]): NoteListRow<N>[] {
  return noteRows(notes, "results", 0, -1);
}

/** Each section's run of rows, in list order; sections with no rows are left out. */
export function sectionsOf(
  rows: readonly NoteListRow[],
): { section: RowSection; start: number; end: number }[] {
  const sections: { section: RowSection; start: number; end: number }[] = [];
  rows.forEach((row, index) => {
    const last = sections.at(-1);
    if (last?.section === row.section) last.end = index + 1;
    else sections.push({ section: row.section, start: index, end: index + 1 });
  });
  return sections;
}
