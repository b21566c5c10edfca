import { describe, expect, it } from "vitest";
import { noteTitleFromPath } from "./noteFile";
import { noteFileName, uniqueNamePath, uniqueNotePath, uniqueNotePaths } from "./noteNames";

describe("noteFileName", () => {
  it.each([
    ["  a/b: c?  ", "a b c"],
    [" . . ", "Untitled"],
    ["", "Untitled"],
    ["..hidden.", "hidden"],
    ["tab\there\u0007", "tab here"],
    ["CON", "CON note"],
    ["lpt9", "lpt9 note"],
    ["com10", "com10"],
    ["x".repeat(119) + " .y", "x".repeat(119)],
    // Never a dot file, whatever the title begins with.
    ["../../escape", "escape"],
    [". .hidden", "hidden"],
    [" . .. x", "x"],
    // A typed Markdown ending is not doubled.
    ["Plan.md", "Plan"],
    ["Plan.MARKDOWN", "Plan"],
    ["notes.txt.md", "notes.txt"],
    [".md", "md"],
    ["a .md", "a"],
    // The cut never splits a surrogate pair.
    ["x".repeat(119) + "😀z", "x".repeat(119)],
    ["x".repeat(118) + "😀z", "x".repeat(118) + "😀"],
  ])("%j becomes %j", (title, expected) => {
    expect(noteFileName(title)).toBe(expected);
  });
});

describe("uniqueNotePath", () => {
  it("takes the next number, comparing without letter case", () => {
    expect(uniqueNotePath("Projects", "Plan", ["projects/plan.md", "Projects/Plan 2.md"])).toBe(
      "Projects/Plan 3.md",
    );
    expect(uniqueNotePath("", "Plan", ["Other/Plan.md"])).toBe("Plan.md");
  });

  it.each([
    ["Q3: plan?.md", [], "Projects/Q3: plan?.md"],
    [" lead.markdown", ["projects/ lead.markdown"], "Projects/ lead 2.markdown"],
    ["a.MD", ["Projects/a.md", "Projects/a 2.MD"], "Projects/a 3.MD"],
  ])("keeps the file's own name %j in a folder, numbered when taken", (name, taken, expected) => {
    expect(uniqueNamePath("Projects", name, taken)).toBe(expected);
  });

  it("counts each result as taken for the next title", () => {
    expect(uniqueNotePaths("", ["a", "a", "b"], ["a.md"])).toEqual(["a 2.md", "a 3.md", "b.md"]);
  });
});

it.each([
  ["Dir/Readme.MD", "Readme"],
  ["notes.markdown", "notes"],
  ["notes.txt.md", "notes.txt"],
  [".md", ".md"],
])("noteTitleFromPath(%j) is %j", (path, title) => {
  expect(noteTitleFromPath(path)).toBe(title);
});
