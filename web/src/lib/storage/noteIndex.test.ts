// The list is drawn from the compact index and the bodies follow: what the user ends up with
// must be what a full read of every file gives — the same notes, order, titles, tags, pins,
// stars, dates, texts and failures — over folders of every shape a real one has.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryShell, noteHead, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { seededRandom } from "@/testing/seededRandom";
import { headSettlesFrontMatter } from "./format/frontMatter";
import { TagResolver } from "./format/noteFile";
import { loadWorkspaceNotes, readNotes, type LoadedNotes } from "./loadNotes";
import { withBodies } from "./noteIndex";
import type { Note } from "./noteTypes";
import { scanWorkspace, type WorkspaceScan } from "./scan";
import type { DesktopRoot } from "./types";

let shell: MemoryShell;
const root: DesktopRoot = { kind: "desktop", name: "ws", path: "/ws", source: "workspace" };

beforeEach(async () => {
  shell = installMemoryShell();
  shell.mkdirs("/ws");
  await shell.invoke("approve_workspace", { path: "/ws" });
});
afterEach(() => {
  vi.restoreAllMocks();
  removeShell();
});

const NAMES = ["Plan", "ideas", "Ünïcode näme", "with space ", "a.b.c", "#hash", "q?", "long ".repeat(12).trim()];

/** One note file of a seeded random shape: front matter or none, endings, a BOM, odd bytes. */
function noteBytes(next: () => number, index: number): string | Uint8Array {
  const eol = next() < 0.2 ? "\r\n" : next() < 0.05 ? "\r" : "\n";
  const bom = next() < 0.1 ? "\uFEFF" : "";
  const body = Array.from({ length: Math.floor(next() * 6) }, (_, line) => `line ${line} of ${index}`).join(eol);
  const roll = next();
  let text: string;
  if (roll < 0.25) text = body;
  else {
    const lines = ["---"];
    if (next() < 0.7) lines.push(`tags: [t${index % 5}, shared${next() < 0.5 ? ", New One" : ""}]`);
    if (next() < 0.3) lines.push("pinned: true");
    if (next() < 0.3) lines.push("starred: true");
    if (next() < 0.5) lines.push(`created: 2026-0${1 + (index % 9)}-1${index % 10}T08:00:00.000Z`);
    if (next() < 0.5) lines.push("updated: 2026-11-30T10:00:00.000Z");
    // A block longer than the index's head: the note is read whole before it is listed.
    if (roll > 0.9) lines.push(`notes: "${"x".repeat(9000)}"`);
    // A block that never closes is no block: the whole file is the body.
    if (roll > 0.85 && roll <= 0.88) text = [...lines, body].join(eol);
    else text = [...lines, next() < 0.1 ? "..." : "---", body].join(eol);
  }
  if (next() < 0.06) {
    // Latin-1 bytes: not UTF-8, so the note is listed read-only.
    const bytes = new TextEncoder().encode(bom + text);
    return new Uint8Array([...bytes, 0xe9, 0x0a, ...new TextEncoder().encode("caf")]);
  }
  return bom + text;
}

function writeCorpus(seed: number, count: number) {
  const next = seededRandom(seed);
  for (let index = 0; index < count; index++) {
    const folder = ["", "Work/", "Work/Deep/", "Ärchiv/"][Math.floor(next() * 4)];
    const name = `${NAMES[index % NAMES.length]} ${index}.${next() < 0.9 ? "md" : "markdown"}`;
    shell.writeOutside(`/ws/${folder}${name}`, noteBytes(next, index));
  }
  // One file the index cannot read: it fails alone, in both roads alike.
  shell.writeOutside("/ws/Locked.md", "---\ntags: [x]\n---\nsecret");
  shell.failures.set("read_workspace_note", (args) =>
    args.relativePath === "Locked.md" ? "Permission denied (os error 13)" : null,
  );
}

/** What the user sees of a note; tag ids are new on every load, so tags count by name. */
const shown = (note: Note) => ({ ...note, tags: note.tags.map((tag) => tag.name) });

/** The index road to the end: list from the index, then take every pending body. */
async function loadThroughIndex(scan: WorkspaceScan): Promise<LoadedNotes> {
  const loaded = await loadWorkspaceNotes(root, scan, []);
  const applied = withBodies(loaded.notes, await readNotes(root, loaded.pending), loaded.tags);
  return {
    ...loaded,
    notes: applied.changed ? applied.notes : loaded.notes,
    failures: [...loaded.failures, ...applied.failures],
  };
}

describe("the list from the index, the bodies behind it", () => {
  // The last corpus is large enough to be listed over several slices, with the page's turns between them.
  const corpora = [1, 2, 3, 4, 5, 6].map((seed) => ({ seed, count: 120 }));
  corpora.push({ seed: 7, count: 3_000 });
  it.each(corpora)("ends with what a full read gives, seed $seed, $count notes", async ({ seed, count }) => {
    writeCorpus(seed, count);
    const scan = await scanWorkspace(root);
    expect(scan.index).toHaveLength(scan.files.length);
    const fullScan = { ...scan };
    delete fullScan.index;
    const full = await loadWorkspaceNotes(root, fullScan, []);
    const indexed = await loadThroughIndex(scan);

    expect(indexed.notes.map(shown)).toEqual(full.notes.map(shown));
    expect(indexed.failures).toEqual(full.failures);
    expect(indexed.discoveredTags.map((tag) => tag.name)).toEqual(full.discoveredTags.map((tag) => tag.name));
    expect(full.failures).toEqual([{ path: "Locked.md", message: "Permission denied (os error 13)" }]);
  });

  it("lists every note before any body is read, and reads whole only the heads that cannot settle it", async () => {
    writeCorpus(7, 60);
    shell.writeOutside("/ws/Long block.md", `---\ntags: [deep]\nnotes: "${"y".repeat(9000)}"\n---\nbody`);
    const scan = await scanWorkspace(root);
    const reads: string[][] = [];
    const invoke = shell.invoke.bind(shell);
    vi.spyOn(shell, "invoke").mockImplementation(async (name, args) => {
      if (name === "read_workspace_notes") reads.push(args.relativePaths as string[]);
      return invoke(name, args);
    });
    const loaded = await loadWorkspaceNotes(root, scan, []);

    const unsettled = scan.index!.filter(
      (entry) => "head" in entry && !headSettlesFrontMatter(entry.head, entry.complete === true),
    );
    expect(unsettled.map((entry) => entry.path)).toContain("Long block.md");
    expect(reads).toEqual([unsettled.map((entry) => entry.path)]);
    expect(loaded.notes.find((note) => note.path === "Long block.md")).toMatchObject({
      content: "body",
      tags: [expect.objectContaining({ name: "deep" })],
    });
    for (const note of loaded.notes) expect(Boolean(note.bodyPending)).toBe(loaded.pending.includes(note.path));
    expect(loaded.pending.length).toBeGreaterThan(0);
    for (const path of loaded.pending) expect(loaded.notes.find((note) => note.path === path)?.content).toBe("");
  });

  it("keeps the bodies it holds for an unchanged revision and reads only the changed ones", async () => {
    writeCorpus(8, 30);
    const first = await loadThroughIndex(await scanWorkspace(root));
    const changed = first.notes.find((note) => !note.lossy && note.content.includes("line 1"))!;
    shell.writeOutside(`/ws/${changed.path}`, "changed\nfrom outside");

    const held = new Map(first.notes.map((note) => [note.path, note]));
    const again = await loadWorkspaceNotes(root, await scanWorkspace(root), [], undefined, held);
    expect(again.pending).toEqual([changed.path]);
    const kept = again.notes.find((note) => note.path !== changed.path && !note.bodyPending && note.content !== "");
    expect(kept?.content).toBe(held.get(kept!.path)!.content);
  });
});

describe("bodies arriving", () => {
  const pending = (path: string, revision: string): Note => ({
    id: path,
    path,
    revision,
    title: path,
    content: "",
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    tags: [],
    isPinned: true,
    isStarred: false,
    bodyPending: true,
  });

  it.each([
    [
      "fills in the body read under the listed revision, keeping what the list shows",
      { path: "a.md", ok: true, contents: "---\npinned: true\n---\r\nline\r\n", revision: "1-1-1" } as const,
      { path: "a.md", revision: "1-1-1", content: "line\n", isPinned: true },
    ],
    [
      "takes a file that changed since the index whole, as a full read lists it",
      { path: "a.md", ok: true, contents: "newer", revision: "2-2-2" } as const,
      { path: "a.md", revision: "2-2-2", content: "newer", isPinned: false },
    ],
    [
      "marks a body that is not UTF-8 read-only",
      { path: "a.md", ok: true, contents: "caf\uFFFD", revision: "1-1-1", lossy: true } as const,
      { path: "a.md", content: "caf\uFFFD", lossy: true },
    ],
  ])("%s", (_name, read, expected) => {
    const applied = withBodies([pending("a.md", "1-1-1"), pending("b.md", "1-1-1")], [read], new TagResolver([]));
    expect(applied.changed).toBe(true);
    expect(applied.notes[0]).toMatchObject(expected);
    expect("bodyPending" in applied.notes[0]).toBe(false);
    expect(applied.notes[1]).toMatchObject({ path: "b.md", bodyPending: true });
  });

  it("takes a note whose body read failed off the list with the failure", () => {
    const applied = withBodies(
      [pending("a.md", "1-1-1")],
      [{ path: "a.md", ok: false, message: "Unable to read /ws/a.md: gone" }],
      new TagResolver([]),
    );
    expect(applied.notes).toEqual([]);
    expect(applied.failures).toEqual([{ path: "a.md", message: "Unable to read /ws/a.md: gone" }]);
  });

  it("leaves a note that already holds newer text (a save meanwhile) as it is", () => {
    const saved = { ...pending("a.md", "9-9-9"), content: "saved text", bodyPending: undefined };
    const applied = withBodies([saved], [{ path: "a.md", ok: true, contents: "old", revision: "1-1-1" }], new TagResolver([]));
    expect(applied.changed).toBe(false);
    expect(applied.notes[0]).toBe(saved);
  });
});

describe("whether a head settles the front matter", () => {
  it.each([
    ["the whole file", "---\ntags: [a]", true, true],
    ["no block: plain first line", "# Title\n", false, true],
    ["no block: BOM and text", "\uFEFFHello", false, true],
    ["a closed block", "---\ntags: [a]\n---\n", false, true],
    ["a closed block with CRLF", "---\r\ntags: [a]\r\n---\r\n", false, true],
    ["a block closed with ...", "---\ntags: [a]\n...\n", false, true],
    ["a first line that is not an opening line", "---x\n", false, true],
    ["a block cut before it closes", "---\ntags: [a]\nmore", false, false],
    ["a closing line cut before its end", "---\ntags: [a]\n---", false, false],
    ["a first line cut before its end", "---", false, false],
    ["too little to tell", "--", false, false],
    ["nothing at all, not the whole file", "", false, false],
    ["an empty file", "", true, true],
  ])("%s", (_name, head, complete, settles) => {
    expect(headSettlesFrontMatter(head, complete)).toBe(settles);
  });

  it("is what the index heads of the test shell give", () => {
    for (const text of ["---\na: 1\n---\nbody", "plain\nbody", "\uFEFF---\r\na: 1\r\n...\r\nbody", "---\nopen only\nbody"])
      expect(headSettlesFrontMatter(noteHead(text), noteHead(text) === text)).toBe(true);
  });
});
