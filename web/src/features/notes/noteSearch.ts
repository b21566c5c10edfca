import { sortByUpdatedDesc } from "@/features/folders";
import type { Note } from "@/lib/storage";

export type NotesFilter = "all" | "starred";

export const searchQuery = (text: string) => text.trim().toLowerCase();

// Lower-cased title, text and tag names per note, made the first time a search reaches the
// note and kept with it: a save replaces one note object, so only that note is lower-cased
// again, and a list that is never searched holds no second copy of its texts.
const lowered = new WeakMap<Note, string[]>();

function haystacksOf(note: Note): string[] {
  let haystacks = lowered.get(note);
  if (!haystacks) {
    haystacks = [
      note.title.toLowerCase(),
      note.content.toLowerCase(),
      ...note.tags.map((tag) => tag.name.toLowerCase()),
    ];
    lowered.set(note, haystacks);
  }
  return haystacks;
}

/** Searches one note list; build it again when the list changes. */
export function createNoteSearch(notes: readonly Note[]) {
  // Sorted at the first search, newest first; filtering keeps the order, so a keystroke sorts nothing.
  let sorted: Note[] | null = null;
  /** The flat list: notes whose title, text or a tag name holds the query (starred ones only under "Starred"), newest first. */
  // Typing on narrows the previous hits, so each further keystroke searches fewer notes.
  let last: { query: string; filter: NotesFilter; hits: Note[] } | null = null;
  return (query: string, filter: NotesFilter): Note[] => {
    sorted ??= sortByUpdatedDesc(notes);
    const pool = last && last.filter === filter && query.startsWith(last.query) ? last.hits : sorted;
    const hits: Note[] = [];
    for (const note of pool) {
      if (filter === "starred" && !note.isStarred) continue;
      if (query === "" || haystacksOf(note).some((haystack) => haystack.includes(query))) hits.push(note);
    }
    last = { query, filter, hits };
    return hits;
  };
}

export const flatResults = (notes: readonly Note[], query: string, filter: NotesFilter) =>
  createNoteSearch(notes)(query, filter);
