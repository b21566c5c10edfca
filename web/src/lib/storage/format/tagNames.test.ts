import { describe, expect, it } from "vitest";
import { noteFixtureText } from "@/testing/noteFixtures";
import type { Tag } from "../noteTypes";
import { parseFrontMatter } from "./frontMatter";
import {
  newNoteText,
  noteFromFile,
  noteMetadataOf,
  readNoteMetadata,
  rewriteNoteText,
  TagResolver,
} from "./noteFile";
import { formatTagList } from "./yamlValues";
import { seededRandom } from "@/testing/seededRandom";

const readBlock = (block: string) => readNoteMetadata(parseFrontMatter(`---\n${block}\n---\n`)).tags;
const roundTrip = (names: string[]) => readBlock(`tags: ${formatTagList(names)}`);


// What a tag name may hold that YAML treats specially, plus blanks and text beyond ASCII.
const HOSTILE = [
  "#",
  "'",
  '"',
  ",",
  "[",
  "]",
  "{",
  "}",
  ":",
  " ",
  "\t",
  "\\",
  "-",
  "&",
  "*",
  "!",
  "|",
  ">",
  "%",
  "@",
  "`",
  "?",
  "~",
];
const PLAIN = ["a", "B", "z", "5", "é", "ß", "Ж", "日", "\u00a0", "\u3000", "😀"];

function randomName(next: () => number): string {
  const pool = next() < 0.5 ? HOSTILE : PLAIN;
  let name = "";
  const length = 1 + Math.floor(next() * 8);
  for (let i = 0; i < length; i++) {
    const from = next() < 0.45 ? HOSTILE : pool;
    name += from[Math.floor(next() * from.length)];
  }
  // The Tags page accepts any name that is not blank.
  return name.trim() === "" ? `${name}x` : name;
}

describe("tag names in a note's front matter", () => {
  it.each([
    [["Issue #5"]],
    [["Mom's", "Work"]],
    [["Mom's", "Work", "Issue #5"]],
    [["it's", "'quoted'", '"double"', "a, b", "[x]", "{y}", "k: v", " lead", "trail ", "#top"]],
  ])("%j is written and read back as the same names", (names) => {
    expect(roundTrip(names)).toEqual(names);
  });

  it.each([
    ["the list an older writer left: an apostrophe inside a word", "tags: [Mom's, Work]", ["Mom's", "Work"]],
    ["a quoted item holding ' #'", 'tags: ["Issue #5", x]', ["Issue #5", "x"]],
    ["a comment after the list", "tags: [a, b] # mine", ["a", "b"]],
    ["a comment after a quoted item", 'tags: ["a #1"] # mine', ["a #1"]],
    ["single quotes with a doubled one and a comma", "tags: ['a'', b', c]", ["a', b", "c"]],
    ["a bare ' #' inside the list, a comment to YAML", "tags: [Issue #5]", ["Issue"]],
    ["a plain scalar with an apostrophe", "tags: Mom's", ["Mom's"]],
    ["a block list", 'tags:\n  - Mom\'s\n  - "Issue #5"', ["Mom's", "Issue #5"]],
  ])("reads %s", (_name, block, expected) => {
    expect(readBlock(block)).toEqual(expected);
  });

  it("reads back every seeded list of hostile names byte for byte", () => {
    for (let seed = 1; seed <= 400; seed++) {
      const next = seededRandom(seed);
      const names = Array.from({ length: 1 + Math.floor(next() * 5) }, () => randomName(next));
      expect({ seed, tags: roundTrip(names) }).toEqual({ seed, tags: names });
    }
  });

  it("finds the same tags again after a write and a read, creating none", () => {
    for (let seed = 1; seed <= 200; seed++) {
      const next = seededRandom(seed);
      const known: Tag[] = [];
      const keys = new Set<string>();
      while (known.length < 4) {
        const name = randomName(next);
        if (keys.has(name.trim().toLowerCase())) continue;
        keys.add(name.trim().toLowerCase());
        known.push({ id: `t${known.length}`, name, color: "#000000" });
      }
      const text = newNoteText(
        { tags: known.map((tag) => tag.name), pinned: false, starred: false, created: null, updated: null },
        "body\n",
      );
      const resolver = new TagResolver(known);
      const note = noteFromFile("a.md", text, "1-1", resolver);
      expect({ seed, ids: note.tags.map((tag) => tag.id), created: resolver.created }).toEqual({
        seed,
        ids: ["t0", "t1", "t2", "t3"],
        created: [],
      });
    }
  });

  it('keeps three tags of a file an older writer tagged Mom\'s, Work and "Issue #5", and writes them so', () => {
    const original = noteFixtureText("tags-apostrophe-hash.md");
    const resolver = new TagResolver([{ id: "2", name: "Work", color: "#0EA5E9" }]);
    const note = noteFromFile("Family plans.md", original, "1-1", resolver);
    expect(note.tags.map((tag) => tag.name)).toEqual(["Mom's", "Work", "Issue #5"]);
    expect(resolver.created.map((tag) => tag.name)).toEqual(["Mom's", "Issue #5"]);
    const written = rewriteNoteText(original, noteMetadataOf(note), note.content);
    expect(written).toContain('tags: ["Mom\'s", Work, "Issue #5"]\n');
    expect(noteFromFile("Family plans.md", written, "1-1", resolver).tags).toEqual(note.tags);
  });
});
