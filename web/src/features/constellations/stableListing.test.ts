import { expect, it } from "vitest";
import { makeNote } from "@/testing/noteFactories";
import { sameListing } from "./stableListing";

const red = { id: "t1", name: "red", color: "#f00" };
const blue = { id: "t2", name: "blue", color: "#00f" };
const notes = [makeNote({ path: "a.md", tags: [red] }), makeNote({ path: "b.md", tags: [red, blue] })];

it.each([
  [
    "a body arriving",
    notes.map((note) => ({ ...note, content: "now with text", bodyPending: undefined })),
    true,
  ],
  ["a pin or a star", notes.map((note) => ({ ...note, isPinned: true })), true],
  [
    "the same tags in new objects",
    notes.map((note) => ({ ...note, tags: note.tags.map((tag) => ({ ...tag })) })),
    true,
  ],
  ["a renamed title", [notes[0], { ...notes[1], title: "other" }], false],
  ["a tag taken off", [notes[0], { ...notes[1], tags: [red] }], false],
  ["two notes swapped", [notes[1], notes[0]], false],
  ["a note removed", [notes[0]], false],
])("keeps the map for %s: %s", (_change, changed, same) => {
  expect(sameListing(notes, changed)).toBe(same);
});
