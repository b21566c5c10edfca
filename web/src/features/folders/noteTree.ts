/** The fields of a note that arranging the tree needs. */
export interface TreeNote {
  id: string;
  path: string;
  isPinned: boolean;
  updatedAt: string;
}

export interface NoteFolder<N extends TreeNote = TreeNote> {
  path: string;
  name: string;
  folders: NoteFolder<N>[];
  /** Its unpinned notes; pinned notes are listed only under "Pinned notes". */
  notes: N[];
  /** Its unpinned notes plus those of all its descendants. */
  noteCount: number;
}

export interface NoteTree<N extends TreeNote = TreeNote> {
  pinned: N[];
  folders: NoteFolder<N>[];
  uncategorized: N[];
  total: number;
}

/** Name order without regard to case or accents; equal names keep their input order. */
export const compareNames = (a: string, b: string) => a.localeCompare(b, undefined, { sensitivity: "base" });

const timeOf = (note: TreeNote) => {
  const time = Date.parse(note.updatedAt);
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
};

/** Newest first; the sort is stable, so equal times keep the store's order. Each time is read once. */
export function sortByUpdatedDesc<N extends TreeNote>(notes: readonly N[]): N[] {
  const timed = notes.map((note) => ({ note, time: timeOf(note) }));
  timed.sort((a, b) => (a.time === b.time ? 0 : a.time < b.time ? 1 : -1));
  return timed.map((entry) => entry.note);
}

export const folderOfPath = (path: string) => {
  const slash = path.lastIndexOf("/");
  return slash < 0 ? "" : path.slice(0, slash);
};

export const lastComponent = (label: string) => label.slice(label.lastIndexOf("/") + 1);

/** Arranges the notes by the scanned folders (labels without the root). */
export function buildNoteTree<N extends TreeNote>(
  notes: readonly N[],
  folderLabels: readonly string[],
): NoteTree<N> {
  const nodes = new Map<string, NoteFolder<N>>();
  const roots: NoteFolder<N>[] = [];

  const nodeOf = (label: string): NoteFolder<N> => {
    const existing = nodes.get(label);
    if (existing) return existing;
    const node: NoteFolder<N> = {
      path: label,
      name: lastComponent(label),
      folders: [],
      notes: [],
      noteCount: 0,
    };
    nodes.set(label, node);
    const parent = folderOfPath(label);
    (parent === "" ? roots : nodeOf(parent).folders).push(node);
    return node;
  };

  for (const label of folderLabels) if (label !== "") nodeOf(label);

  const pinned: N[] = [];
  const uncategorized: N[] = [];
  for (const note of notes) {
    const folder = folderOfPath(note.path);
    if (note.isPinned) pinned.push(note);
    else if (folder === "") uncategorized.push(note);
    else nodeOf(folder).notes.push(note);
  }

  const finish = (node: NoteFolder<N>): number => {
    node.folders.sort((a, b) => compareNames(a.name, b.name));
    node.notes = sortByUpdatedDesc(node.notes);
    node.noteCount = node.folders.reduce((sum, child) => sum + finish(child), node.notes.length);
    return node.noteCount;
  };
  roots.forEach(finish);
  roots.sort((a, b) => compareNames(a.name, b.name));

  return {
    pinned: sortByUpdatedDesc(pinned),
    folders: roots,
    uncategorized: sortByUpdatedDesc(uncategorized),
    total: notes.length,
  };
}
