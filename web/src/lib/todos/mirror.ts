import { MIRROR_KEY, readStoredLists, type TodoList } from "./model";

/** The lists last shown, whichever storage root they came from. */
export function readMirror(): TodoList[] {
  let text: string | null;
  try {
    text = localStorage.getItem(MIRROR_KEY);
  } catch (error) {
    console.error("Failed to read todo lists from localStorage", error);
    return [];
  }
  if (text === null) return [];
  try {
    return readStoredLists(JSON.parse(text)) ?? [];
  } catch (error) {
    console.error("Failed to read todo lists from localStorage", error);
    return [];
  }
}

export function writeMirror(lists: readonly TodoList[]): void {
  try {
    localStorage.setItem(MIRROR_KEY, JSON.stringify(lists));
  } catch (error) {
    console.error("Failed to persist todo lists to localStorage", error);
  }
}
