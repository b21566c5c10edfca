import { sortByUpdatedDesc } from "@/features/folders";
import type { Note } from "@/lib/storage";

export type NotesFilter = "all" | "starred";

export const searchQuery = (text: string) => text.trim().toLowerCase();

interface Entry {
  note: Note;
  /** Title, text and tag names, lower-cased once per note list rather than per keystroke. */
  haystacks: string[];
}

/** Searches one note list; build it again when the list changes. */
export function createNoteSearch(notes: readonly Note[]) {
  // Sorted once, newest first; filtering keeps the order, so a keystroke sorts nothing.
  const entries: Entry[] = sortByUpdatedDesc(notes).map((note) => ({
    note,
    haystacks: [
      note.title.toLowerCase(),
      note.content.toLowerCase(),
      ...note.tags.map((tag) => tag.name.toLowerCase()),
    ],
  }));
  /** The flat list: notes whose title, text or a tag name holds the query (starred ones only under "Starred"), newest first. */
  // Typing on narrows the previous hits, so each further keystroke searches fewer notes.
  let last: { query: string; filter: NotesFilter; hits: Entry[] } | null = null;
  return (query: string, filter: NotesFilter): Note[] => {
    const pool = last && last.filter === filter && query.startsWith(last.query) ? last.hits : entries;
    const hits: Entry[] = [];
    for (const entry of pool) {
      if (filter === "starred" && !entry.note.isStarred) continue;
      if (query === "" || entry.haystacks.some((haystack) => haystack.includes(query))) hits.push(entry);
    }
    last = { query, filter, hits };
    return hits.map((entry) => entry.note);
  };
}

export const flatResults = (notes: readonly Note[], query: string, filter: NotesFilter) =>
  createNoteSearch(notes)(query, filter);
