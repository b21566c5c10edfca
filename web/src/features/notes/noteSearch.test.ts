import { describe, expect, it } from "vitest";
import type { Note } from "@/lib/storage";
import { sortByUpdatedDesc } from "@/features/folders";
import { seededRandom } from "@/testing/seededRandom";
import { createNoteSearch, flatResults, NoteSearchIndex, searchQuery } from "./noteSearch";

const note = (path: string, extra: Partial<Note> = {}): Note => ({
  id: path,
  path,
  revision: "1",
  title: path.replace(/\.md$/, ""),
  content: "",
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-01-01T00:00:00.000Z",
  tags: [],
  isPinned: false,
  isStarred: false,
  ...extra,
});

const notes = [
  note("Groceries.md", { content: "Milk and eggs", updatedAt: "2026-01-02T00:00:00.000Z" }),
  note("Trip.md", {
    tags: [{ id: "t", name: "tag", color: "#000" }],
    isPinned: true,
    updatedAt: "2026-01-05T00:00:00.000Z",
  }),
  note("Work/Plan.md", { isStarred: true, content: "eggs benedict", updatedAt: "2026-01-03T00:00:00.000Z" }),
];

describe("flatResults", () => {
  it.each([
    ["a tag-only match, any case", "  TAG ", "all", ["Trip.md"]],
    ["text substring across notes, newest first", "EGGS", "all", ["Work/Plan.md", "Groceries.md"]],
    ["starred only", "", "starred", ["Work/Plan.md"]],
    ["starred and searched", "milk", "starred", []],
    ["title", "plan", "all", ["Work/Plan.md"]],
  ] as const)("%s", (_name, text, filter, expected) => {
    expect(flatResults(notes, searchQuery(text), filter).map((n) => n.path)).toEqual(expected);
  });
});

describe("createNoteSearch", () => {
  it("gives the same hits when typing on, deleting back and switching the filter", () => {
    const search = createNoteSearch(notes);
    const paths = (query: string, filter: "all" | "starred" = "all") =>
      search(query, filter).map((n) => n.path);
    expect(paths("e")).toEqual(flatResults(notes, "e", "all").map((n) => n.path));
    expect(paths("eg")).toEqual(flatResults(notes, "eg", "all").map((n) => n.path));
    expect(paths("eggs b")).toEqual(["Work/Plan.md"]);
    expect(paths("eggs")).toEqual(["Work/Plan.md", "Groceries.md"]);
    expect(paths("eggs", "starred")).toEqual(["Work/Plan.md"]);
    expect(paths("e")).toEqual(flatResults(notes, "e", "all").map((n) => n.path));
  });
});

describe("the search as the store's list changes", () => {
  const WORDS = ["milk", "Eggs", "plan", "Ärger", "trip", "tea", "TAG", "egg"];
  const TIMES = [
    "2026-01-01T00:00:00.000Z",
    "2026-01-02T00:00:00.000Z",
    "2026-01-03T00:00:00.000Z",
    "not a date",
  ];

  /** The plain whole-list computation: sort the list, then test every note. */
  function plainSearch(list: readonly Note[], query: string, filter: "all" | "starred"): string[] {
    return sortByUpdatedDesc(list)
      .filter((n) => filter === "all" || n.isStarred)
      .filter(
        (n) =>
          query === "" ||
          [n.title, n.content, ...n.tags.map((tag) => tag.name)].some((text) =>
            text.toLowerCase().includes(query),
          ),
      )
      .map((n) => n.path);
  }

  it.each([1, 2, 3, 4, 5, 6, 7, 8])("finds what a search of the whole list finds, seed %i", (seed) => {
    const next = seededRandom(seed);
    const pick = <T>(items: readonly T[]) => items[Math.floor(next() * items.length)];
    const text = () => Array.from({ length: 1 + Math.floor(next() * 3) }, () => pick(WORDS)).join(" ");
    let count = 0;
    const fresh = (): Note =>
      note(`n${count++}.md`, {
        content: next() < 0.5 ? "" : text(),
        updatedAt: pick(TIMES),
        isStarred: next() < 0.3,
      });
    let list: Note[] = Array.from({ length: 12 }, fresh);
    const index = new NoteSearchIndex();
    let lastWord = "egg";
    const searchers: { list: Note[]; search: (query: string, filter: "all" | "starred") => Note[] }[] = [];

    for (let step = 0; step < 120; step++) {
      const at = Math.floor(next() * list.length);
      const roll = next();
      list = [...list];
      if (roll < 0.35 && list.length > 0)
        list[at] = { ...list[at], content: text() }; // a body arrives
      else if (roll < 0.45 && list.length > 0) list[at] = { ...list[at], isStarred: !list[at].isStarred };
      else if (roll < 0.55 && list.length > 0)
        list[at] = { ...list[at], updatedAt: pick(TIMES), content: text() };
      else if (roll < 0.65) list.push(fresh());
      else if (roll < 0.72 && list.length > 0) list.splice(at, 1);
      else if (roll < 0.8 && list.length > 1) list.push(...list.splice(at, 1)); // the store's order changes
      const current = list;
      searchers.push({
        list: current,
        search: (query, filter) => {
          index.follow(current);
          return index.search(query, filter);
        },
      });

      // Typing a word on from where the field is (the query may outlive the change), letter by
      // letter, then deleting back, under either filter.
      const word = next() < 0.5 ? lastWord : searchQuery(pick(WORDS));
      lastWord = word;
      const filter = next() < 0.2 ? "starred" : "all";
      const from = Math.floor(next() * (word.length + 1));
      const typed = [
        ...Array.from({ length: word.length + 1 - from }, (_, n) => word.slice(0, from + n)),
        word.slice(0, 1),
      ];
      // Sometimes a search function made for an earlier list is called: it searches its own list.
      const { list: searched, search } = next() < 0.15 ? pick(searchers) : searchers.at(-1)!;
      for (const query of typed)
        expect(
          search(query, filter).map((n) => n.path),
          `step ${step}, "${query}"`,
        ).toEqual(plainSearch(searched, query, filter));
    }
  });

  it("carries the order over when only texts changed, and sorts again when a time changed", () => {
    const index = new NoteSearchIndex();
    const list = [note("a.md", { updatedAt: TIMES[0] }), note("b.md", { updatedAt: TIMES[1] })];
    index.follow(list);
    expect(index.search("", "all").map((n) => n.path)).toEqual(["b.md", "a.md"]);
    const filled = [list[0], { ...list[1], content: "eggs" }];
    index.follow(filled);
    expect(index.search("eggs", "all")).toEqual([filled[1]]);
    index.follow([{ ...list[0], updatedAt: TIMES[2] }, filled[1]]);
    expect(index.search("", "all").map((n) => n.path)).toEqual(["a.md", "b.md"]);
  });
});
