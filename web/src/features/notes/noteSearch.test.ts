import { describe, expect, it } from "vitest";
import type { Note } from "@/lib/storage";
import { createNoteSearch, flatResults, searchQuery } from "./noteSearch";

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
