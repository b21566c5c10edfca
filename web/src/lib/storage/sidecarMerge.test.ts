import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { mergeRecords } from "./recordMerge";
import { conflictCopyName, SidecarFiles } from "./sidecarFiles";
import type { DesktopRoot } from "./types";

let shell: MemoryShell;
const root: DesktopRoot = { kind: "desktop", name: "ws", path: "/ws", source: "workspace" };

beforeEach(() => {
  shell = installMemoryShell();
  shell.mkdirs("/ws");
  // The data-file commands act on the approved workspace, as every desktop root is.
  shell.approved = "/ws";
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  removeShell();
  vi.restoreAllMocks();
});

/** A record as the cases see it: its id and which version of it a side holds. */
type Rec = [id: string, version: string];

interface PageFile {
  name: string;
  folder: string;
  file: string;
  /** Whether a record can change (the open folders are a set: a label is there or not). */
  changes: boolean;
  text(records: Rec[]): string;
  parse(text: string): Rec[];
  load(files: SidecarFiles): Promise<unknown>;
  save(files: SidecarFiles, records: Rec[]): Promise<void>;
}

const listText = (records: Rec[]) => JSON.stringify(records.map(([id, text]) => ({ id, text })));
const listParse = (text: string) =>
  (JSON.parse(text) as { id: string; text: string }[]).map(({ id, text }) => [id, text] as Rec);
// Tags are read only when they are whole tag records.
const tagText = (records: Rec[]) =>
  JSON.stringify(records.map(([id, name]) => ({ id, name, color: "#000000" })));
const tagParse = (text: string) =>
  (JSON.parse(text) as { id: string; name: string }[]).map(({ id, name }) => [id, name] as Rec);
// Boards and messages too: each is read only when it has the fields the page shows.
const boardText = (records: Rec[]) => JSON.stringify(records.map(([id, name]) => ({ id, name })));
const boardParse = (text: string) =>
  (JSON.parse(text) as { id: string; name: string }[]).map(({ id, name }) => [id, name] as Rec);
const message = (content: string) => ({ id: `m-${content}`, role: "user", content, createdAt: 1 });
const conversationMap = (records: Rec[]) =>
  Object.fromEntries(
    records.map(([id, text]) => [id, { updatedAt: id.charCodeAt(0), messages: [message(text)] }]),
  );

const PAGE_FILES: PageFile[] = [
  {
    name: "to-do lists",
    folder: "/ws/.plumea",
    file: "todos.json",
    changes: true,
    text: listText,
    parse: listParse,
    load: (files) => files.loadTodos(root),
    save: (files, records) => files.saveTodos(root, JSON.parse(listText(records))),
  },
  {
    name: "tags",
    folder: "/ws/data/notes",
    file: "tags.json",
    changes: true,
    text: tagText,
    parse: tagParse,
    load: (files) => files.loadNotesBundle(root),
    save: (files, records) =>
      files.saveNotesBundle(root, { tags: JSON.parse(tagText(records)), visionBoards: [] }),
  },
  {
    name: "vision boards",
    folder: "/ws/.plumea",
    file: "vision-boards.json",
    changes: true,
    text: boardText,
    parse: boardParse,
    load: (files) => files.loadNotesBundle(root),
    save: (files, records) =>
      files.saveNotesBundle(root, { tags: [], visionBoards: JSON.parse(boardText(records)) }),
  },
  {
    name: "conversations",
    folder: "/ws/.plumea",
    file: "ai-conversations.json",
    changes: true,
    text: (records) => JSON.stringify({ version: 1, conversations: conversationMap(records) }),
    parse: (text) =>
      Object.entries(
        (JSON.parse(text) as { conversations: Record<string, { messages: { content: string }[] }> })
          .conversations,
      ).map(([id, conversation]) => [id, conversation.messages[0].content] as Rec),
    load: (files) => files.loadAiConversations(root),
    save: (files, records) => files.saveAiConversations(root, conversationMap(records)),
  },
  {
    name: "open folders",
    folder: "/ws/.plumea",
    file: "workspace.json",
    changes: false,
    text: (records) =>
      JSON.stringify({ version: 1, expandedDirectories: records.map(([id]) => id), lastActiveFile: null }),
    parse: (text) =>
      (JSON.parse(text) as { expandedDirectories: string[] }).expandedDirectories.map((id) => [id, "1"]),
    load: (files) => files.loadViewState(root),
    save: (files, records) =>
      files.saveViewState(
        root,
        records.map(([id]) => id),
      ),
  },
];

interface Scenario {
  name: string;
  /** Whether the case changes a record (not possible in a set of labels). */
  changes: boolean;
  outside: Rec[];
  local: Rec[];
  file: Rec[];
  copy: Rec[];
}

// Both sides start from a@1 and b@1.
const SCENARIOS: Scenario[] = [
  {
    name: "the other side adds c while this side adds d",
    changes: false,
    outside: [
      ["a", "1"],
      ["b", "1"],
      ["c", "1"],
    ],
    local: [
      ["a", "1"],
      ["b", "1"],
      ["d", "1"],
    ],
    file: [
      ["a", "1"],
      ["b", "1"],
      ["c", "1"],
      ["d", "1"],
    ],
    copy: [],
  },
  {
    name: "the other side removes a while this side adds c",
    changes: false,
    outside: [["b", "1"]],
    local: [
      ["a", "1"],
      ["b", "1"],
      ["c", "1"],
    ],
    file: [
      ["b", "1"],
      ["c", "1"],
    ],
    copy: [],
  },
  {
    name: "this side removes a while the other side adds c",
    changes: false,
    outside: [
      ["a", "1"],
      ["b", "1"],
      ["c", "1"],
    ],
    local: [["b", "1"]],
    file: [
      ["b", "1"],
      ["c", "1"],
    ],
    copy: [],
  },
  {
    name: "both sides remove a",
    changes: false,
    outside: [["b", "1"]],
    local: [["b", "1"]],
    file: [["b", "1"]],
    copy: [],
  },
  {
    name: "the other side changes a while this side changes b",
    changes: true,
    outside: [
      ["a", "2"],
      ["b", "1"],
    ],
    local: [
      ["a", "1"],
      ["b", "3"],
    ],
    file: [
      ["a", "2"],
      ["b", "3"],
    ],
    copy: [],
  },
  {
    name: "both sides change a: this side's version stays, the other's is copied",
    changes: true,
    outside: [
      ["a", "2"],
      ["b", "1"],
    ],
    local: [
      ["a", "3"],
      ["b", "1"],
    ],
    file: [
      ["a", "3"],
      ["b", "1"],
    ],
    copy: [["a", "2"]],
  },
  {
    name: "this side removes a that the other side changed: the change is copied",
    changes: true,
    outside: [
      ["a", "2"],
      ["b", "1"],
    ],
    local: [["b", "1"]],
    file: [["b", "1"]],
    copy: [["a", "2"]],
  },
  {
    name: "the other side removes a that this side changed: this side's a stays",
    changes: true,
    outside: [["b", "1"]],
    local: [
      ["a", "3"],
      ["b", "1"],
    ],
    file: [
      ["a", "3"],
      ["b", "1"],
    ],
    copy: [],
  },
];

/**
 * Replaces `path` from outside as a sync engine does (renamed over, the modification time
 * carried over) right after a read of it by the page is answered, before the page has the
 * answer: in the gap between a save's read and its write. `times` reads are hit this way.
 */
function replaceAfterRead(path: string, texts: () => string, times = 1): { reads: () => number } {
  const invoke = shell.invoke.bind(shell);
  let reads = 0;
  vi.spyOn(shell, "invoke").mockImplementation((name, args) => {
    const reply = invoke(name, args);
    const readsIt =
      (name === "read_workspace_file" && `/ws/${String(args.relativePath)}` === path) ||
      (name === "shell.fs.read_text_file" && args.path === path);
    if (!readsIt || reads >= times) return reply;
    reads++;
    return reply.then((value) => {
      shell.replaceKeepingModificationTime(path, texts());
      return value;
    });
  });
  return { reads: () => reads };
}

const sorted = (records: Rec[]) => [...records].sort(([a], [b]) => a.localeCompare(b));

function conflictCopies(page: PageFile): Rec[][] {
  const stem = page.file.replace(/\.json$/, "");
  return shell
    .tree(page.folder)
    .filter((name) => name.startsWith(`${stem}.conflict-`))
    .map((name) => page.parse(shell.read(`${page.folder}/${name}`)!));
}

describe.each(PAGE_FILES)("a save of the $name after the file changed outside", (page) => {
  const path = `${page.folder}/${page.file}`;
  const base: Rec[] = [
    ["a", "1"],
    ["b", "1"],
  ];

  it.each(SCENARIOS.filter((scenario) => page.changes || !scenario.changes))("$name", async (scenario) => {
    shell.writeOutside(path, page.text(base));
    const files = new SidecarFiles();
    await page.load(files);
    shell.writeOutside(path, page.text(scenario.outside));

    await page.save(files, scenario.local);

    expect(sorted(page.parse(shell.read(path)!))).toEqual(sorted(scenario.file));
    expect(conflictCopies(page)).toEqual(scenario.copy.length > 0 ? [scenario.copy] : []);
  });

  it("keeps what it took from the other side at the next save", async () => {
    shell.writeOutside(path, page.text(base));
    const files = new SidecarFiles();
    await page.load(files);
    shell.writeOutside(path, page.text([...base, ["c", "1"]]));
    await page.save(files, [...base, ["d", "1"]]);
    // The page's own state still lacks c: that is no removal of it.
    await page.save(files, [
      ["a", "1"],
      ["d", "1"],
    ]);
    expect(sorted(page.parse(shell.read(path)!))).toEqual([
      ["a", "1"],
      ["c", "1"],
      ["d", "1"],
    ]);
  });

  it("keeps the other side's record that lands between its read and its write", async () => {
    shell.writeOutside(path, page.text(base));
    const files = new SidecarFiles();
    await page.load(files);
    replaceAfterRead(path, () => page.text([...base, ["c", "1"]]));

    await page.save(files, [...base, ["d", "1"]]);

    expect(sorted(page.parse(shell.read(path)!))).toEqual([...base, ["c", "1"], ["d", "1"]]);
    expect(conflictCopies(page)).toEqual([]);
  });

  it("keeps the other side's records when it saves before ever reading the file", async () => {
    shell.writeOutside(path, page.text([["c", "1"]]));
    await page.save(new SidecarFiles(), base);
    expect(sorted(page.parse(shell.read(path)!))).toEqual([...base, ["c", "1"]]);
  });
});

describe("the writer of the page's files", () => {
  it("writes a file nobody else changed without reading it as a merge", async () => {
    const files = new SidecarFiles();
    await files.loadTodos(root);
    await files.saveTodos(root, [{ id: "a" }]);
    await files.saveTodos(root, [{ id: "b" }]);
    expect(JSON.parse(shell.read("/ws/.plumea/todos.json")!)).toEqual([{ id: "b" }]);
    expect(shell.tree("/ws/.plumea")).toEqual(["todos.json"]);
  });

  it("refuses to merge into a to-do file that no longer reads, and leaves it as it is", async () => {
    const files = new SidecarFiles();
    await files.loadTodos(root);
    shell.writeOutside("/ws/.plumea/todos.json", "[half a");
    await expect(files.saveTodos(root, [{ id: "a" }])).rejects.toThrow("could not read .plumea/todos.json");
    expect(shell.read("/ws/.plumea/todos.json")).toBe("[half a");
    expect(files.blockedFiles(root).map((block) => block.file)).toEqual([".plumea/todos.json"]);
  });

  it("gives up loudly on a file replaced after every read, leaving the other side's last version", async () => {
    shell.writeOutside("/ws/.plumea/todos.json", "[]");
    const files = new SidecarFiles();
    await files.loadTodos(root);
    let version = 0;
    const sync = replaceAfterRead(
      "/ws/.plumea/todos.json",
      () => JSON.stringify([{ id: `theirs-${++version}` }]),
      Infinity,
    );

    await expect(files.saveTodos(root, [{ id: "mine" }])).rejects.toThrow(
      ".plumea/todos.json changed outside Plumea since it was opened. It kept changing outside Plumea",
    );
    expect(sync.reads()).toBe(5);
    expect(JSON.parse(shell.read("/ws/.plumea/todos.json")!)).toEqual([{ id: "theirs-5" }]);
  });

  it("places the other side's additions beside their neighbours", () => {
    const merge = mergeRecords(
      [
        ["a", 1],
        ["b", 1],
      ],
      [
        ["b", 1],
        ["a", 1],
        ["d", 1],
      ],
      [
        ["x", 1],
        ["a", 1],
        ["c", 1],
        ["b", 1],
      ],
    );
    expect(merge.records.map(([id]) => id)).toEqual(["x", "b", "a", "c", "d"]);
  });

  it("names a conflict copy after the file and the time", () => {
    const now = new Date(Date.UTC(2026, 11, 16, 14, 40, 5, 7));
    expect(conflictCopyName("todos.json", now)).toBe("todos.conflict-2026-12-16T14-40-05-007Z.json");
  });
});
