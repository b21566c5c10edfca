/**
 * The keys of a list or tree worked over its rows' indices rather than over the elements on
 * the page, so a list that draws only the rows in view moves exactly as one that draws them
 * all: Up/Down to the neighbouring row, Home/End to the first/last, Right opens a closed group
 * or enters an open one, Left closes an open group or goes up to the group's own row.
 */

export interface KeyedRow {
  /** Whether the row takes the focus (folder and note rows do; headings and notices do not). */
  navigable: boolean;
  /** Open or closed for a group's own row; `undefined` for a row that is no group. */
  expanded?: boolean;
  /** The index of the group row holding this one, or -1 at the top level. */
  parent: number;
}

export type RowKeyAction = { kind: "move"; index: number } | { kind: "toggle" } | { kind: "stay" };

const KEYS = new Set(["ArrowDown", "ArrowUp", "Home", "End", "ArrowRight", "ArrowLeft"]);

/** Whether `rowKeyAction` answers `key`: the list then takes the key from the browser. */
export const isRowKey = (key: string) => KEYS.has(key);

function navigableFrom(rows: readonly KeyedRow[], from: number, step: 1 | -1): number {
  for (let index = from; index >= 0 && index < rows.length; index += step) {
    if (rows[index].navigable) return index;
  }
  return -1;
}

function isInside(rows: readonly KeyedRow[], index: number, group: number): boolean {
  for (let at = rows[index]?.parent ?? -1; at >= 0; at = rows[at].parent) if (at === group) return true;
  return false;
}

const moveOrStay = (index: number): RowKeyAction => (index < 0 ? { kind: "stay" } : { kind: "move", index });

/** What `key` does on the row at `index`; `null` for a key the list leaves alone. */
export function rowKeyAction(rows: readonly KeyedRow[], index: number, key: string): RowKeyAction | null {
  const row = rows[index];
  if (!row || !isRowKey(key)) return null;
  switch (key) {
    case "ArrowDown":
      return moveOrStay(navigableFrom(rows, index + 1, 1));
    case "ArrowUp":
      return moveOrStay(navigableFrom(rows, index - 1, -1));
    case "Home":
      return moveOrStay(navigableFrom(rows, 0, 1));
    case "End":
      return moveOrStay(navigableFrom(rows, rows.length - 1, -1));
    case "ArrowRight": {
      if (row.expanded === false) return { kind: "toggle" };
      const next = navigableFrom(rows, index + 1, 1);
      return row.expanded === true && next >= 0 && isInside(rows, next, index)
        ? { kind: "move", index: next }
        : { kind: "stay" };
    }
    default:
      if (row.expanded === true) return { kind: "toggle" };
      return moveOrStay(row.parent);
  }
}
