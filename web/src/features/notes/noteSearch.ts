import { useMemo, useState } from "react";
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

/** Whether `next` lists the same notes as `previous`, in the same order and with the same times. */
function sameOrderAs(previous: readonly Note[], next: readonly Note[]): boolean {
  if (previous.length !== next.length) return false;
  for (let i = 0; i < next.length; i++) {
    const [was, is] = [previous[i], next[i]];
    if (was !== is && (was.id !== is.id || was.updatedAt !== is.updatedAt)) return false;
  }
  return true;
}

/**
 * The search over the store's notes as they change. Bodies arriving behind the list replace
 * note objects without moving them, so the newest-first order found for one list still holds
 * for the next: it is carried over in one pass instead of sorted again, and it is only found
 * at the first search, so a list that is never searched costs nothing per change.
 */
export class NoteSearchIndex {
  private notes: readonly Note[] = [];
  /** Store positions, newest first; null until a search needs them. */
  private order: number[] | null = null;
  private sorted: Note[] | null = null;
  // Typing on narrows the previous hits, so each further keystroke searches fewer notes.
  private last: { query: string; filter: NotesFilter; hits: Note[] } | null = null;

  /** The notes the index searches from now on. */
  follow(notes: readonly Note[]): void {
    if (notes === this.notes) return;
    if (this.order && !sameOrderAs(this.notes, notes)) this.order = null;
    this.notes = notes;
    this.sorted = null;
    this.last = null;
  }

  /** The flat list: notes whose title, text or a tag name holds the query (starred ones only under "Starred"), newest first. */
  search(query: string, filter: NotesFilter): Note[] {
    const last = this.last;
    const pool =
      last && last.filter === filter && query.startsWith(last.query) ? last.hits : this.newestFirst();
    const hits: Note[] = [];
    for (const note of pool) {
      if (filter === "starred" && !note.isStarred) continue;
      if (query === "" || haystacksOf(note).some((haystack) => haystack.includes(query))) hits.push(note);
    }
    this.last = { query, filter, hits };
    return hits;
  }

  private newestFirst(): Note[] {
    if (this.sorted) return this.sorted;
    const notes = this.notes;
    if (!this.order) {
      const position = new Map(notes.map((note, index) => [note, index]));
      this.order = sortByUpdatedDesc(notes).map((note) => position.get(note)!);
    }
    this.sorted = this.order.map((index) => notes[index]);
    return this.sorted;
  }
}

/** Searches one note list; build it again when the list changes. */
export function createNoteSearch(notes: readonly Note[]) {
  const index = new NoteSearchIndex();
  index.follow(notes);
  return (query: string, filter: NotesFilter): Note[] => index.search(query, filter);
}

/**
 * The search over `notes`, kept across the lists a component is given: a new list gives a new
 * search function (so what depends on it runs again), and each function searches its own list.
 */
export function useNoteSearch(notes: readonly Note[]): (query: string, filter: NotesFilter) => Note[] {
  const [index] = useState(() => new NoteSearchIndex());
  return useMemo(
    () => (query: string, filter: NotesFilter) => {
      index.follow(notes);
      return index.search(query, filter);
    },
    [index, notes],
  );
}

export const flatResults = (notes: readonly Note[], query: string, filter: NotesFilter) =>
  createNoteSearch(notes)(query, filter);
