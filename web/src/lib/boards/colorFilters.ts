export const COLOR_FILTERS_KEY = "plumea-visionboard-color-filters";

function readFilterObject(): Record<string, unknown> | null {
  const text = window.localStorage.getItem(COLOR_FILTERS_KEY);
  if (text === null) return null;
  const parsed: unknown = JSON.parse(text);
  return parsed !== null && typeof parsed === "object" && !Array.isArray(parsed)
    ? (parsed as Record<string, unknown>)
    : null;
}

/** The board's saved filter colours, lower-cased; anything unusable reads as no filter. */
export function loadColorFilter(boardId: string): string[] {
  try {
    const entry = readFilterObject()?.[boardId];
    return Array.isArray(entry) ? entry.filter((c) => typeof c === "string").map((c) => c.toLowerCase()) : [];
  } catch (error) {
    console.warn("Failed to load Vision Board color filters", error);
    return [];
  }
}

/** Writes one board's list back, leaving the other boards' entries as they are. */
export function saveColorFilter(boardId: string, colors: readonly string[]): void {
  try {
    let stored: Record<string, unknown> = {};
    try {
      stored = readFilterObject() ?? {};
    } catch {
      // Unreadable text is replaced by a fresh object holding this board's list.
    }
    stored[boardId] = [...colors];
    window.localStorage.setItem(COLOR_FILTERS_KEY, JSON.stringify(stored));
  } catch (error) {
    console.error("Failed to persist Vision Board color filters", error);
  }
}

export function toggleColor(filter: readonly string[], color: string): string[] {
  const lower = color.toLowerCase();
  return filter.includes(lower) ? filter.filter((c) => c !== lower) : [...filter, lower];
}
