import { describe, expect, it } from "vitest";
import { noteFixtureText } from "@/testing/noteFixtures";
import { parseFrontMatter } from "./frontMatter";
import { newNoteText, noteFromFile, noteMetadataOf, rewriteNoteText, TagResolver } from "./noteFile";

const endings = (text: string) => [...new Set(text.match(/\r\n|\n|\r/g))];
const read = (name: string, text = noteFixtureText(name)) =>
  noteFromFile(name, text, "1700000000000000000-10-1", new TagResolver([]));

describe("a note's line endings", () => {
  it.each([
    ["crlf.md", "\r\n"],
    ["cr-only.md", "\r"],
    ["mixed-endings.md", "\r\n"],
  ])("%s: the editor holds LF, and a one-character edit writes every line with %j", (name, ending) => {
    const original = noteFixtureText(name);
    const note = read(name, original);
    expect(note.content).not.toMatch(/\r/);

    const edited = note.content.replace("\n", "!\n");
    const written = rewriteNoteText(original, noteMetadataOf(note), edited);
    expect(endings(written)).toEqual([ending]);
    expect(read(name, written).content).toBe(edited);
  });

  it.each(["crlf.md", "cr-only.md", "mixed-endings.md"])(
    "%s: a save that leaves the text alone keeps the body byte for byte",
    (name) => {
      const original = noteFixtureText(name);
      const note = read(name, original);
      const written = rewriteNoteText(original, noteMetadataOf({ ...note, isPinned: true }), note.content);
      expect(parseFrontMatter(written).body).toBe(parseFrontMatter(original).body);
    },
  );

  it("reads a CR-only file's front matter and adds its own lines with CR", () => {
    const original = noteFixtureText("cr-only.md");
    const note = read("cr-only.md", original);
    expect(note.tags.map((tag) => tag.name)).toEqual(["old-mac"]);
    expect(note.content.startsWith("# Classic\n")).toBe(true);
    const written = rewriteNoteText(original, noteMetadataOf({ ...note, isStarred: true }), note.content);
    expect(written).toMatch(/^---\rtags: \[old-mac\]\rstarred: true\rcreated: .*\rupdated: .*\r---\r# Classic\r/);
  });

  it("writes a body typed into an empty CRLF note with the front matter's ending", () => {
    const written = rewriteNoteText("---\r\ntitle: x\r\n---\r\n", noteMetadataOf(read("x.md", "")), "a\nb\n");
    expect(endings(written)).toEqual(["\r\n"]);
  });

  it("keeps the endings of a body brought in from elsewhere in a new note", () => {
    const meta = noteMetadataOf(read("x.md", ""));
    expect(endings(newNoteText(meta, "# Imported\r\ntext\r\n"))).toEqual(["\r\n"]);
    expect(endings(newNoteText(meta, "typed\nhere\n"))).toEqual(["\n"]);
  });
});
