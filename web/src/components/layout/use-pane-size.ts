import { useCallback, useState } from "react";

export const PANE_SIZES_KEY = "plumea-pane-sizes";

type PaneTable = Record<string, number>;

/** The stored widths; a missing, non-JSON or non-object value is an empty table, and only widths above 0 count. */
export function readPaneSizes(): PaneTable {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(PANE_SIZES_KEY) ?? "null");
    if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) return {};
    const table: PaneTable = {};
    for (const [key, width] of Object.entries(parsed)) {
      if (typeof width === "number" && Number.isFinite(width) && width > 0) table[key] = width;
    }
    return table;
  } catch {
    return {};
  }
}

export function storePaneSize(key: string, width: number): void {
  if (!key || !Number.isFinite(width) || width <= 0) return;
  try {
    const table = readPaneSizes();
    table[key] = Math.round(width);
    window.localStorage.setItem(PANE_SIZES_KEY, JSON.stringify(table));
  } catch {
    // A pane that cannot remember its width still works.
  }
}

/** The stored width for one layout key (read once) and an operation that stores a new one. */
export function usePaneSize(key: string): [number | undefined, (width: number) => void] {
  const [stored] = useState(() => readPaneSizes()[key]);
  const store = useCallback((width: number) => storePaneSize(key, width), [key]);
  return [stored, store];
}
