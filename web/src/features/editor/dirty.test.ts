import { describe, expect, it } from "vitest";
import { isEditorDirty, sameTagSet } from "./dirty";

const tag = (id: string) => ({ id });
const note = { title: "Plan", content: "text", tags: [tag("a"), tag("b")] };

describe("isEditorDirty", () => {
  it.each([
    ["blank new note", { title: "  ", content: "\n\t", tags: [] }, undefined, false],
    ["new note with a title", { title: "x", content: "", tags: [] }, undefined, true],
    ["new note with text", { title: "", content: " y ", tags: [] }, undefined, true],
    ["unchanged note", { ...note, tags: [tag("b"), tag("a")] }, note, false],
    ["title changed", { ...note, title: "Plan " }, note, true],
    ["text changed", { ...note, content: "text!" }, note, true],
    ["tag removed", { ...note, tags: [tag("a")] }, note, true],
    ["tag swapped", { ...note, tags: [tag("a"), tag("c")] }, note, true],
  ])("%s", (_name, fields, original, expected) => {
    expect(isEditorDirty(fields, original)).toBe(expected);
  });
});

describe("sameTagSet", () => {
  it("compares by id regardless of order", () => {
    expect(sameTagSet([tag("x"), tag("y")], [tag("y"), tag("x")])).toBe(true);
    expect(sameTagSet([tag("x")], [tag("x"), tag("y")])).toBe(false);
  });
});
