import { describe, expect, it } from "vitest";
import { noteFixtureText } from "@/testing/noteFixtures";
import { parseFrontMatter } from "./frontMatter";
import { restoreLineEndings } from "./lineEndings";
import { newNoteText, noteFromFile, noteMetadataOf, rewriteNoteText, TagResolver } from "./noteFile";
import { seededRandom } from "@/testing/seededRandom";

const endings = (text: string) => [...new Set(text.match(/\r\n|\n|\r/g))];
const read = (name: string, text = noteFixtureText(name)) =>
  noteFromFile(name, text, "1700000000000000000-10-1", new TagResolver([]));

describe("a note's line endings", () => {
  it.each([
    ["crlf.md", "\r\n"],
    ["cr-only.md", "\r"],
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

/** Each line's ending in order ("" for a last line without one). */
const endingsByLine = (text: string) =>
  (text.match(/[^\r\n]*(\r\n|\n|\r|$)/g) ?? []).map((line) => line.replace(/^[^\r\n]*/, ""));


describe("a body that mixes line endings", () => {
  const name = "mixed-endings-pasted.md";
  const original = noteFixtureText(name);
  const lfLines = withoutEndings(original);

  function withoutEndings(text: string): string[] {
    return text.replace(/\r\n|\r/g, "\n").split("\n");
  }
  const bodyOf = (written: string) => parseFrontMatter(written).body;
  const save = (edited: string[]) => {
    const note = read(name, original);
    return rewriteNoteText(original, noteMetadataOf(note), edited.join("\n"));
  };

  it.each([
    ["an LF line", 12],
    ["a CRLF line", 21],
    ["the first line", 0],
  ])("keeps every line's own ending after a character typed into %s", (_name, line) => {
    const edited = [...lfLines];
    edited[line] += "!";
    const written = save(edited);
    expect(endingsByLine(bodyOf(written))).toEqual(endingsByLine(original));
    expect(endings(bodyOf(written)).sort()).toEqual(["\n", "\r\n"]);
  });

  it("gives the new front matter the ending of the line it is written above", () => {
    const edited = [...lfLines];
    edited[3] += "!";
    const block = save(edited).slice(0, -bodyOf(save(edited)).length);
    expect(endings(block)).toEqual(["\r\n"]);
  });

  it.each([
    ["a line added below a CRLF line", (l: string[]) => l.splice(21, 0, "new"), 21, "\r\n"],
    ["a line added below an LF line", (l: string[]) => l.splice(13, 0, "new"), 13, "\n"],
    [
      "a line split by Enter inside a CRLF line",
      (l: string[]) => l.splice(21, 1, "Line 21:", " pasted"),
      22,
      "\r\n",
    ],
    [
      "a line split by Enter inside an LF line",
      (l: string[]) => l.splice(12, 1, "Line 12:", " typed"),
      13,
      "\n",
    ],
    ["a new first line", (l: string[]) => l.unshift("Title"), 0, "\r\n"],
  ])("gives %s its neighbour's ending", (_name, edit, newLine, ending) => {
    const edited = [...lfLines];
    edit(edited);
    const byLine = endingsByLine(bodyOf(save(edited)));
    expect(byLine[newLine]).toBe(ending);
    const others = endingsByLine(original);
    expect(byLine.filter((_, i) => i !== newLine)).toEqual(others);
  });

  it("gives every line the fallback ending when an edit rewrote thousands of lines", () => {
    const original = Array.from({ length: 3000 }, (_, i) => `old ${i}${i % 3 === 0 ? "\n" : "\r\n"}`).join("");
    const edited = Array.from({ length: 3000 }, (_, i) => `new ${i}`).join("\n");
    expect(endings(restoreLineEndings(original, edited, "\r\n"))).toEqual(["\r\n"]);
  });

  it("keeps the ending of every line a seeded edit leaves alone", () => {
    const ends = ["\n", "\r\n", "\r"] as const;
    for (let seed = 1; seed <= 300; seed++) {
      const next = seededRandom(seed);
      const count = 2 + Math.floor(next() * 12);
      const lines = Array.from({ length: count }, (_, i) => `line ${i}`);
      const lineEnds = lines.map(() => ends[Math.floor(next() * ends.length)]);
      const text = lines.map((line, i) => line + lineEnds[i]).join("");
      const at = Math.floor(next() * count);
      const edited = [...lines];
      const kind = Math.floor(next() * 3);
      if (kind === 0) edited[at] += " typed";
      else if (kind === 1) edited.splice(at + 1, 0, "added");
      else edited.splice(at, 1);
      const written = restoreLineEndings(text, [...edited, ""].join("\n"), "\n");
      const kept = new Map(lines.map((line, i) => [line, lineEnds[i]]));
      const result = endingsByLine(written).slice(0, edited.length);
      edited.forEach((line, i) => {
        if (kind === 0 && i === at)
          expect({ seed, ending: result[i] }).toEqual({ seed, ending: lineEnds[at] });
        else if (kind === 1 && i === at + 1)
          expect({ seed, ending: result[i] }).toEqual({ seed, ending: result[at] });
        else expect({ seed, line, ending: result[i] }).toEqual({ seed, line, ending: kept.get(line) });
      });
    }
  });
});
