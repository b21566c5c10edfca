import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DATA_DIR, installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { dataFixtureText } from "@/testing/noteFixtures";
import { LatestWinsWriter } from "./latestWinsWriter";
import { directoryStore } from "./directoryStore";
import {
  generatedImageName,
  prepareRoot,
  pruneConversations,
  readViewState,
  SidecarFiles,
} from "./sidecarFiles";
import { appStorageRoot, type DesktopRoot } from "./types";

let shell: MemoryShell;
const root: DesktopRoot = { kind: "desktop", name: "ws", path: "/ws", source: "workspace" };

beforeEach(() => {
  shell = installMemoryShell();
  shell.mkdirs("/ws");
  // The data-file commands act on the approved workspace, as every desktop root is.
  shell.approved = "/ws";
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "info").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  removeShell();
  vi.restoreAllMocks();
});

describe("preparing a root", () => {
  it("creates the page's folders in a fresh folder and moves nothing", async () => {
    expect(await prepareRoot(root)).toBeNull();
    expect(shell.tree("/ws")).toEqual([
      ".plumea/",
      ".plumea/backups/",
      ".plumea/media/",
      "data/",
      "data/notes/",
      "data/settings/",
    ]);
  });

  it("works on app storage below the data folder", async () => {
    await prepareRoot(appStorageRoot());
    expect(shell.isDirectory(`${DATA_DIR}/workspace/.plumea/media`)).toBe(true);
  });

  it("copies older files into place and leaves the old ones", async () => {
    shell.writeOutside("/ws/data/todos/todos.json", '[{"id":"l1"}]');
    shell.writeOutside("/ws/data/vision-boards/vision-boards.json", '[{"id":"b"}]');
    shell.writeOutside("/ws/data/media/new.png", new Uint8Array([1, 2, 3]));
    shell.writeOutside("/ws/data/media/same.png", "old");
    shell.writeOutside("/ws/.plumea/media/same.png", "kept");
    expect(await prepareRoot(root)).toEqual({ todos: true, visionBoards: true, mediaFiles: 1 });
    expect(JSON.parse(shell.read("/ws/.plumea/todos.json")!)).toEqual([{ id: "l1" }]);
    expect(shell.read("/ws/data/todos/todos.json")).toBe('[{"id":"l1"}]');
    expect(shell.read("/ws/.plumea/media/same.png")).toBe("kept");
    expect(shell.read("/ws/.plumea/media/new.png")).toBe("\u0001\u0002\u0003");
  });

  it("stops moving at an unreadable to-do file and tries again next time", async () => {
    shell.writeOutside("/ws/.plumea/todos.json", "{broken");
    shell.writeOutside("/ws/data/vision-boards/vision-boards.json", "[]");
    expect(await prepareRoot(root)).toBeNull();
    expect(shell.read("/ws/.plumea/vision-boards.json")).toBeNull();
    expect(console.error).toHaveBeenCalledWith(
      "Failed to relocate Plumea files into .plumea",
      expect.anything(),
    );
    shell.writeOutside("/ws/.plumea/todos.json", "[]");
    expect(await prepareRoot(root)).toEqual({ todos: false, visionBoards: true, mediaFiles: 0 });
  });
});

describe("JSON files", () => {
  it("are two-space JSON without a final line break, replaced through a temporary file and a rename", async () => {
    await directoryStore.writeJSON(root, [".plumea", "todos.json"], [{ a: 1 }]);
    expect(shell.read("/ws/.plumea/todos.json")).toBe('[\n  {\n    "a": 1\n  }\n]');
    const names = shell.calls.map((call) => call.name);
    expect(names.slice(-2)).toEqual(["shell.fs.write_text_file", "shell.fs.rename"]);
    expect(shell.calls.at(-2)!.args.path).toMatch(/^\/ws\/\.plumea\/todos\.json\.[^/]+\.plumea-tmp$/);
    expect(shell.tree("/ws/.plumea")).toEqual(["todos.json"]);
  });

  it("keep the old file when the rename fails, and leave no temporary file", async () => {
    shell.writeOutside("/ws/.plumea/todos.json", "[1]");
    shell.failures.set("shell.fs.rename", () => "No space left on device (os error 28)");
    await expect(directoryStore.writeJSON(root, [".plumea", "todos.json"], [2])).rejects.toBe(
      "No space left on device (os error 28)",
    );
    expect(shell.tree("/ws/.plumea")).toEqual(["todos.json"]);
    expect(shell.read("/ws/.plumea/todos.json")).toBe("[1]");
  });

  it("refuse paths with empty, dot or NUL names", async () => {
    for (const segments of [["a", ""], [".."], ["."], ["a\0b"]]) {
      await expect(directoryStore.writeJSON(root, segments, 1)).rejects.toThrow("is not a valid path");
    }
  });

  it("read as null when missing and fail on text that is not JSON", async () => {
    expect(await directoryStore.readJSON(root, ["x.json"])).toBeNull();
    shell.writeOutside("/ws/x.json", "nope");
    await expect(directoryStore.readJSON(root, ["x.json"])).rejects.toThrow();
  });
});

describe("unreadable page files are never replaced by defaults", () => {
  it.each([
    ["tags", "/ws/data/notes/tags.json", "data/notes/tags.json"],
    ["boards", "/ws/.plumea/vision-boards.json", ".plumea/vision-boards.json"],
  ])("a broken %s file blocks both bundle saves until it loads", async (_name, path, label) => {
    const files = new SidecarFiles();
    shell.writeOutside(path, "{not json");
    await expect(files.loadNotesBundle(root)).rejects.toThrow();
    expect(files.blockedFiles(root)).toEqual([
      { group: "notes-bundle", file: label, reason: expect.stringContaining(`could not read ${label}`) },
    ]);
    await expect(files.saveNotesBundle(root, { tags: [], visionBoards: [] })).rejects.toThrow(label);
    expect(shell.read(path)).toBe("{not json");

    shell.writeOutside(path, "[]");
    await files.loadNotesBundle(root);
    expect(files.blockedFiles(root)).toEqual([]);
    await files.saveNotesBundle(root, { tags: [], visionBoards: [] });
    expect(shell.read(path)).toBe("[]");
  });

  it.each([
    ["a tag list", "/ws/data/notes/tags.json", "data/notes/tags.json"],
    ["a boards file", "/ws/.plumea/vision-boards.json", ".plumea/vision-boards.json"],
  ])(
    "%s that parses but is not a list blocks both bundle saves and stays as it is",
    async (_name, path, label) => {
      const files = new SidecarFiles();
      const text = dataFixtureText("tags-not-a-list.json");
      shell.writeOutside(path, text);
      await expect(files.loadNotesBundle(root)).rejects.toThrow(`${label} holds JSON that is not a list`);
      expect(files.blockedFiles(root)).toEqual([
        {
          group: "notes-bundle",
          file: label,
          reason: expect.stringMatching(new RegExp(`could not read ${label}.*not a list`)),
        },
      ]);
      const defaults = { tags: [{ id: "1", name: "Personal", color: "#9b87f5" }], visionBoards: [] };
      await expect(files.saveNotesBundle(root, defaults)).rejects.toThrow(label);
      expect(shell.read(path)).toBe(text);
    },
  );

  it("a tag list replaced by something that is not a list while the page runs is not saved over", async () => {
    const files = new SidecarFiles();
    shell.writeOutside("/ws/data/notes/tags.json", "[]");
    await files.loadNotesBundle(root);
    shell.writeOutside("/ws/data/notes/tags.json", '{"tags":[]}');
    await expect(
      files.saveNotesBundle(root, { tags: [{ id: "t", name: "New", color: "#000000" }], visionBoards: [] }),
    ).rejects.toThrow("data/notes/tags.json holds JSON that is not a list");
    expect(shell.read("/ws/data/notes/tags.json")).toBe('{"tags":[]}');
    expect(files.blockedFiles(root).map((block) => block.file)).toEqual(["data/notes/tags.json"]);
  });

  it("a broken to-do file blocks to-do saves for that root only", async () => {
    const files = new SidecarFiles();
    const other: DesktopRoot = { ...root, path: "/other" };
    shell.mkdirs("/other");
    shell.writeOutside("/ws/.plumea/todos.json", "[oops");
    await expect(files.loadTodos(root)).rejects.toThrow();
    await expect(files.saveTodos(root, [])).rejects.toThrow(".plumea/todos.json");
    shell.approved = "/other";
    await files.saveTodos(other, [1]);
    expect(shell.read("/ws/.plumea/todos.json")).toBe("[oops");
    expect(shell.read("/other/.plumea/todos.json")).toBe("[\n  1\n]");
  });
});

describe("entries of the tag list that are not tags", () => {
  const travel = { id: "t1", name: "Travel", color: "#10B981" };

  it("are left out of the loaded list and counted", async () => {
    shell.writeOutside(
      "/ws/data/notes/tags.json",
      JSON.stringify(["Travel", travel, { id: 2, name: "x" }, null, { name: "Work" }]),
    );
    expect(await new SidecarFiles().loadNotesBundle(root)).toEqual({
      tags: [travel],
      visionBoards: [],
      otherTagEntries: 4,
    });
    expect(console.warn).toHaveBeenCalledWith(
      "data/notes/tags.json holds 4 entries that are not tags; they stay in the file",
    );
  });

  it("stay in the file, in their place, when the page saves its tags", async () => {
    const files = new SidecarFiles();
    shell.writeOutside("/ws/data/notes/tags.json", dataFixtureText("tags-plain-names.json"));
    expect((await files.loadNotesBundle(root))?.tags).toEqual([]);
    await files.saveNotesBundle(root, { tags: [travel], visionBoards: [] });
    expect(JSON.parse(shell.read("/ws/data/notes/tags.json")!)).toEqual(["Travel", "Work", travel]);
    await files.saveNotesBundle(root, { tags: [], visionBoards: [] });
    expect(JSON.parse(shell.read("/ws/data/notes/tags.json")!)).toEqual(["Travel", "Work"]);
  });
});

describe("loadNotesBundle", () => {
  it.each([
    ["nothing", {}, null],
    [
      "only the old bundle",
      {
        "/ws/data/notes-bundle.json":
          '{"tags":[{"id":"t","name":"T","color":"#000000"},"plain"],"visionBoards":[]}',
      },
      { tags: [{ id: "t", name: "T", color: "#000000" }], visionBoards: [], otherTagEntries: 0 },
    ],
    [
      "an old notes file",
      { "/ws/data/notes/notes.json": '{"notes":[]}', "/ws/data/notes-bundle.json": '{"tags":[1]}' },
      { tags: [], visionBoards: [], otherTagEntries: 0 },
    ],
    [
      "old boards only",
      { "/ws/data/vision-boards/vision-boards.json": '[{"id":"b","name":"B"}]' },
      { tags: [], visionBoards: [{ id: "b", name: "B" }], otherTagEntries: 0 },
    ],
  ])("with %s", async (_name, present: Record<string, string>, expected) => {
    for (const [path, text] of Object.entries(present)) shell.writeOutside(path, text);
    expect(await new SidecarFiles().loadNotesBundle(root)).toEqual(expected);
  });
});

describe("LatestWinsWriter", () => {
  it("runs one write per key at a time and skips states that were replaced while waiting", async () => {
    const writer = new LatestWinsWriter();
    const written: number[] = [];
    let release!: () => void;
    const first = writer.write(
      "k",
      () => new Promise<void>((resolve) => (release = () => (written.push(1), resolve()))),
    );
    const second = writer.write("k", async () => void written.push(2));
    const third = writer.write("k", async () => void written.push(3));
    const other = writer.write("other", async () => void written.push(9));
    await other;
    expect(written).toEqual([9]);
    release();
    await Promise.all([first, second, third]);
    expect(written).toEqual([9, 1, 3]);
  });
});

it("prunes conversations to the 100 newest with messages, 200 messages each", () => {
  const map = Object.fromEntries(
    Array.from({ length: 150 }, (_, i) => [
      `note:${i}`,
      { updatedAt: i, messages: Array.from({ length: i === 149 ? 250 : 1 }, (_, m) => m) },
    ]),
  );
  map["section:empty"] = { updatedAt: 1000, messages: [] };
  const envelope = pruneConversations(map);
  const keys = Object.keys(envelope.conversations);
  expect(keys).toHaveLength(100);
  expect(keys[0]).toBe("note:149");
  expect(keys.at(-1)).toBe("note:50");
  expect(envelope.conversations["note:149"].messages).toEqual(Array.from({ length: 200 }, (_, m) => m + 50));
});

it.each([
  ["My PHOTO!", "image/jpeg", "my-photo-42.jpg"],
  [undefined, "image/webp", "ai-image-42.webp"],
  ["***", "text/plain", "image-42.png"],
])("names a saved image with prefix %j and type %s as %s", (prefix, type, name) => {
  expect(generatedImageName(prefix, type, 42)).toBe(name);
});

it("reads the view state leniently", async () => {
  shell.writeOutside(
    "/ws/.plumea/workspace.json",
    '{"version":1,"expandedDirectories":["a",3,null],"lastActiveFile":7}',
  );
  expect(await readViewState(root)).toEqual({ version: 1, expandedDirectories: ["a"], lastActiveFile: null });
  shell.writeOutside("/ws/.plumea/workspace.json", "{");
  expect(await readViewState(root)).toEqual({ version: 1, expandedDirectories: [], lastActiveFile: null });
});
