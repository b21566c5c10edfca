import { describe, expect, it } from "vitest";
import { parseFrontMatter, serializeFrontMatter, setFrontMatterEntry } from "./frontMatter";
import {
  newNoteText,
  noteFromFile,
  readNoteMetadata,
  rewriteNoteText,
  TagResolver,
  type NoteMetadata,
} from "./noteFile";
import { formatTagList, formatYamlScalar, readTags } from "./yamlValues";

const meta = (overrides: Partial<NoteMetadata> = {}): NoteMetadata => ({
  tags: [],
  pinned: false,
  starred: false,
  created: "2024-03-01T10:00:00.000Z",
  updated: "2024-03-02T10:00:00.000Z",
  ...overrides,
});

describe("front matter round trip", () => {
  it.each([
    ["no block", "Just a body\n"],
    ["a block with foreign keys and comments", "---\ntitle: Plan # mine\naliases:\n  - p\n---\nBody\n"],
    ["CRLF and a BOM", "\uFEFF---\r\ntitle: x\r\n---\r\nBody\r\n"],
    ["dots as the closing line", "---\nkey: v\n...\nrest"],
    ["an unclosed block", "---\nkey: v\nno end"],
    ["a preamble only", "---\nplain words\n---\nbody"],
    ["the empty text", ""],
  ])("keeps %s byte for byte", (_name, text) => {
    expect(serializeFrontMatter(parseFrontMatter(text))).toBe(text);
  });

  it("splits entries, continuation lines and the preamble", () => {
    const doc = parseFrontMatter("---  \n# note\ntags:\n  - a\n  - b\nx.y-z : 1\n---\nbody");
    expect(doc.hasFrontmatter).toBe(true);
    expect(doc.preamble).toEqual(["# note\n"]);
    expect(doc.entries.map((entry) => [entry.key, entry.lines.length])).toEqual([
      ["tags", 3],
      ["x.y-z", 1],
    ]);
    expect(doc.body).toBe("body");
  });
});

describe("writing the managed keys", () => {
  it("keeps CRLF, the BOM, foreign keys and their order, and replaces only the managed entries", () => {
    const text =
      "\uFEFF---\r\ntitle: Keep me\r\nisPinned: true\r\ntags: [old]\r\nextra: 1\r\n---\r\nold body";
    const written = rewriteNoteText(text, meta({ tags: ["a"], pinned: true }), "new body");
    expect(written).toBe(
      "\uFEFF---\r\ntitle: Keep me\r\ntags: [a]\r\nextra: 1\r\npinned: true\r\ncreated: 2024-03-01T10:00:00.000Z\r\nupdated: 2024-03-02T10:00:00.000Z\r\n---\r\nnew body",
    );
  });

  it("puts the dates into a block that held only a preamble, keeping the preamble", () => {
    const written = rewriteNoteText("---\nplain words\n---\nbody", meta(), "body");
    expect(written).toBe(
      "---\nplain words\ncreated: 2024-03-01T10:00:00.000Z\nupdated: 2024-03-02T10:00:00.000Z\n---\nbody",
    );
  });

  it("removes pinned when unpinning and keeps every other entry", () => {
    const text = newNoteText(meta({ pinned: true, tags: ["x"] }), "b");
    const unpinned = rewriteNoteText(text.replace("---\n", "---\nauthor: me\n"), meta({ tags: ["x"] }), "b");
    expect(unpinned).toBe(
      "---\nauthor: me\ntags: [x]\ncreated: 2024-03-01T10:00:00.000Z\nupdated: 2024-03-02T10:00:00.000Z\n---\nb",
    );
  });

  it("writes a new note in the fixed key order, the body right after the block", () => {
    expect(newNoteText(meta({ tags: ["t"], pinned: true, starred: true }), "# Hi\n")).toBe(
      "---\ntags: [t]\npinned: true\nstarred: true\ncreated: 2024-03-01T10:00:00.000Z\nupdated: 2024-03-02T10:00:00.000Z\n---\n# Hi\n",
    );
  });

  it("starts the body on its own line when the closing delimiter had no line ending", () => {
    const doc = setFrontMatterEntry(parseFrontMatter("---\na: 1\n---"), "b", "2");
    expect(serializeFrontMatter({ ...doc, body: "text" })).toBe("---\na: 1\nb: 2\n---\ntext");
  });

  it("keeps a replaced entry's own ending and gives an added one the ending of the line before it", () => {
    const written = rewriteNoteText(
      "---\ncreated: 2020-01-01\r\ntitle: x\n---\nbody",
      meta({ created: "2024-03-01T10:00:00.000Z" }),
      "body",
    );
    expect(written).toBe(
      "---\ncreated: 2024-03-01T10:00:00.000Z\r\ntitle: x\nupdated: 2024-03-02T10:00:00.000Z\n---\nbody",
    );
  });

  it("drops a block that lost every entry", () => {
    expect(rewriteNoteText("---\ntags: [a]\n---\nbody", meta({ created: null, updated: null }), "body")).toBe(
      "body",
    );
  });
});

describe("reading values", () => {
  const read = (block: string) => readNoteMetadata(parseFrontMatter(`---\n${block}\n---\n`));

  it.each([
    ["pinned: Yes", true],
    ["pinned: 2", false],
    ["pinned: on # comment", true],
    ["isPinned: true", true],
    ["pinned: false\nisPinned: true", false],
    ['pinned: "1"', true],
    ["pinned: true\n  more", false],
  ])("%j reads pinned as %s", (block, expected) => {
    expect(read(block).pinned).toBe(expected);
  });

  it.each([
    ["created: 2024-01-02", "2024-01-02T00:00:00.000Z"],
    ["created: 2024-01-02T03:04:05+02:00", "2024-01-02T01:04:05.000Z"],
    ["createdAt: '2024-05-06T07:08:09Z'", "2024-05-06T07:08:09.000Z"],
    ["created: someday", null],
    ["created: 2", null],
  ])("%j reads created as %s", (block, expected) => {
    expect(read(block).created).toBe(expected);
  });

  it.each([
    ["tags: a, b", ["a, b"]],
    ['tags: [a, "b, c"]', ["a", "b, c"]],
    ["tags: [a, 'it''s', \"q\\\"x\"]", ["a", "it's", 'q"x']],
    ["tags: [a, , b", ["a", "b"]],
    ["tags:\n  - one\n  - 'two'\n  -\n  - ", ["one", "two"]],
    ["tags: []", []],
  ])("%j reads tags %j", (block, expected) => {
    expect(read(block).tags).toEqual(expected);
  });

  it("reads tags only from the tags key", () => {
    expect(readTags(undefined)).toEqual([]);
  });
});

describe("writing scalars and tag lists", () => {
  it.each([
    ["plain", "plain"],
    ["", '""'],
    [" lead", '" lead"'],
    ["- dash", '"- dash"'],
    ["@at", '"@at"'],
    ["`tick", '"`tick"'],
    ['say "hi"', '"say \\"hi\\""'],
    ["back\\slash", '"back\\\\slash"'],
    ["a: b", '"a: b"'],
    ["a #b", '"a #b"'],
    ["a:b", "a:b"],
    ["Yes", '"Yes"'],
    ["~", '"~"'],
    ["1.5", '"1.5"'],
    ["-1_000e+3", '"-1_000e+3"'],
    ["1.", "1."],
    ["2024-03-01T10:00:00.000Z", "2024-03-01T10:00:00.000Z"],
  ])("%j is written as %s", (value, expected) => {
    expect(formatYamlScalar(value)).toBe(expected);
  });

  it("quotes tags that are special in a flow list", () => {
    expect(formatTagList(["yes", "1.5", "a,b", "[x]", "plain"])).toBe('["yes", "1.5", "a,b", "[x]", plain]');
  });

  it("reads back what it writes", () => {
    const tags = ["yes", "a, b", 'q"x', "back\\", "[x]", "it's"];
    const text = newNoteText(meta({ tags }), "");
    expect(readNoteMetadata(parseFrontMatter(text)).tags).toEqual(tags);
  });
});

describe("noteFromFile", () => {
  it("resolves tag names without letter case, making one new tag per new name", () => {
    const resolver = new TagResolver([{ id: "1", name: "Work", color: "#000000" }]);
    const first = noteFromFile("a.md", "---\ntags: [work, Travel]\n---\n", "5-1", resolver);
    const second = noteFromFile("b.md", "---\ntags: [travel, travel]\n---\n", "5-1", resolver);
    expect(first.tags.map((tag) => tag.name)).toEqual(["Work", "Travel"]);
    expect(second.tags).toEqual([first.tags[1], first.tags[1]]);
    expect(resolver.created).toEqual([{ id: expect.any(String), name: "Travel", color: "#9b87f5" }]);
  });

  it.each([
    [
      "dates from the front matter",
      "---\ncreated: 2024-01-01\nupdated: 2024-02-01\n---\n",
      "1700000000000000000-4",
      "2024-01-01T00:00:00.000Z",
      "2024-02-01T00:00:00.000Z",
    ],
    [
      "the revision time without dates",
      "x",
      "1700000000000000000-1",
      "2023-11-14T22:13:20.000Z",
      "2023-11-14T22:13:20.000Z",
    ],
    [
      "the modification time, the first of the revision's three parts",
      "x",
      "1700000000000000000-1-1700000099000000000",
      "2023-11-14T22:13:20.000Z",
      "2023-11-14T22:13:20.000Z",
    ],
    [
      "the current time for a zero revision",
      "x",
      "0-1",
      "2030-01-01T00:00:00.000Z",
      "2030-01-01T00:00:00.000Z",
    ],
    [
      "an unreadable created date",
      "---\ncreated: soon\n---\n",
      "1700000000000000000-1",
      "2023-11-14T22:13:20.000Z",
      "2023-11-14T22:13:20.000Z",
    ],
  ])("takes %s", (_name, text, revision, created, updated) => {
    const note = noteFromFile(
      "Dir/Plan.MD",
      text,
      revision,
      new TagResolver([]),
      () => new Date("2030-01-01T00:00:00Z"),
    );
    expect([note.createdAt, note.updatedAt, note.title, note.id]).toEqual([
      created,
      updated,
      "Plan",
      "Dir/Plan.MD",
    ]);
  });
});
