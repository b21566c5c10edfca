import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { SidecarFiles, type DataFileStore } from "./sidecarFiles";
import type { DesktopRoot } from "./types";

// Another device changes the page's data files while the page shows them: what it changed is
// merged into the page's stores when the files are read again and when a write merges it in.

let shell: MemoryShell;
const root: DesktopRoot = { kind: "desktop", name: "ws", path: "/ws", source: "workspace" };
const TODOS = "/ws/.plumea/todos.json";

beforeEach(() => {
  shell = installMemoryShell();
  shell.mkdirs("/ws/.plumea");
  shell.approved = "/ws";
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  removeShell();
  vi.restoreAllMocks();
});

const list = (id: string, title: string) => ({ id, title, date: "2026-12-17", items: [] });

/** A store as the providers keep one: state that takes merges. */
function memoryStore(initial: unknown[]): DataFileStore & { value: unknown[]; adopted: number } {
  const store = {
    value: initial,
    adopted: 0,
    current: () => store.value,
    adopt(merge: (current: unknown) => unknown) {
      store.adopted++;
      store.value = merge(store.value) as unknown[];
    },
  };
  return store;
}

async function loaded(lists: unknown[]) {
  shell.writeOutside(TODOS, JSON.stringify(lists));
  const files = new SidecarFiles();
  await files.loadTodos(root);
  const store = memoryStore(lists);
  files.attachStore(root, "todos", store);
  return { files, store };
}

describe("reading the data files again", () => {
  const a = list("a", "Groceries");
  const b = list("b", "Trip");

  it.each([
    ["a list the other device added", [a, b], [a], [a, b]],
    ["a list the other device removed", [a], [a, b], [a]],
    ["a list the other device changed", [{ ...a, title: "Food" }, b], [a, b], [{ ...a, title: "Food" }, b]],
  ])("brings in %s", async (_name, theirs, ours, expected) => {
    const { files, store } = await loaded(ours);
    shell.writeOutside(TODOS, JSON.stringify(theirs));
    await files.refreshSharedFiles(root);
    expect(store.value).toEqual(expected);
  });

  it("keeps this side's unsaved change beside the other side's addition", async () => {
    const { files, store } = await loaded([a]);
    store.value = [a, list("c", "Mine")];
    shell.writeOutside(TODOS, JSON.stringify([a, b]));
    await files.refreshSharedFiles(root);
    // The other side's list goes after its neighbour there.
    expect(store.value).toEqual([a, b, list("c", "Mine")]);
  });

  it("keeps this side's version of a list both changed, and the other's in a copy beside the file", async () => {
    const { files, store } = await loaded([a]);
    store.value = [{ ...a, title: "Mine" }];
    shell.writeOutside(TODOS, JSON.stringify([{ ...a, title: "Theirs" }]));
    await files.refreshSharedFiles(root);
    expect(store.value).toEqual([{ ...a, title: "Mine" }]);
    const copy = shell.tree("/ws/.plumea").find((name) => name.startsWith("todos.conflict-"));
    expect(JSON.parse(shell.read(`/ws/.plumea/${copy}`)!)).toEqual([{ ...a, title: "Theirs" }]);
  });

  it("leaves the store alone when the file did not change, is gone or is not a list", async () => {
    const { files, store } = await loaded([a]);
    await files.refreshSharedFiles(root);
    shell.writeOutside(TODOS, '{"lists":[]}');
    await files.refreshSharedFiles(root);
    shell.removeOutside(TODOS);
    await files.refreshSharedFiles(root);
    expect([store.adopted, store.value]).toEqual([0, [a]]);
  });

  it("hands a tag store only tag records, and a detached store nothing", async () => {
    const travel = { id: "t", name: "Travel", color: "#10B981" };
    shell.writeOutside("/ws/data/notes/tags.json", "[]");
    const files = new SidecarFiles();
    await files.loadNotesBundle(root);
    const store = memoryStore([]);
    const detach = files.attachStore(root, "tags", store);
    shell.writeOutside("/ws/data/notes/tags.json", JSON.stringify(["Travel", travel]));
    await files.refreshSharedFiles(root);
    expect(store.value).toEqual([travel]);
    detach();
    shell.writeOutside("/ws/data/notes/tags.json", JSON.stringify([]));
    await files.refreshSharedFiles(root);
    expect(store.value).toEqual([travel]);
  });
});

describe("a write that merges the other side's changes", () => {
  it("keeps the file's unreadable records in place through a merge, and drops one the other side removed", async () => {
    const a = list("a", "Groceries");
    const b = list("b", "Trip");
    const withBadItem = { ...list("c", "Work"), items: [null, { id: "x", content: "Call", checked: false }] };
    shell.writeOutside(TODOS, JSON.stringify([a, null, withBadItem, 7]));
    const files = new SidecarFiles();
    const shown = await files.loadTodos(root);
    expect(shown).toEqual([a, { ...withBadItem, items: [withBadItem.items[1]] }]);
    expect(files.unreadableRecords(root)).toEqual({ todoList: 2, todoItem: 1 });
    // The other device adds b after a and removes the 7; this side renames a.
    shell.writeOutside(TODOS, JSON.stringify([a, b, null, withBadItem]));
    await files.saveTodos(root, [{ ...a, title: "Food" }, shown![1]]);
    expect(JSON.parse(shell.read(TODOS)!)).toEqual([{ ...a, title: "Food" }, b, null, withBadItem]);
    expect(files.unreadableRecords(root)).toEqual({ todoList: 1, todoItem: 1 });
  });

  it("tells the store what it took in, and the store's next write changes nothing", async () => {
    const a = list("a", "Groceries");
    const { files, store } = await loaded([a]);
    shell.writeOutside(TODOS, JSON.stringify([a, list("b", "Trip")]));
    store.value = [a, list("c", "Mine")];
    await files.saveTodos(root, store.value);
    expect(store.value).toEqual([a, list("b", "Trip"), list("c", "Mine")]);
    const written = shell.read(TODOS);
    await files.saveTodos(root, store.value);
    expect(shell.read(TODOS)).toBe(written);
    // The other side removes its list again: the base is what both now hold, so the removal holds.
    shell.writeOutside(TODOS, JSON.stringify([a, list("c", "Mine")]));
    await files.refreshSharedFiles(root);
    expect(store.value).toEqual([a, list("c", "Mine")]);
  });
});

describe("conflict copies beside the data files", () => {
  const a = list("a", "Groceries");
  const b = list("b", "Trip");
  const SYNCTHING = "/ws/.plumea/todos.sync-conflict-20261217-031500-ABCDEF7.json";

  it("takes back the lists only the copy holds, then removes the copy", async () => {
    const { files, store } = await loaded([a]);
    shell.writeOutside(SYNCTHING, JSON.stringify([a, b]));
    shell.writeOutside("/ws/.plumea/todos.json.bak", JSON.stringify([list("z", "Not a copy")]));
    await files.refreshSharedFiles(root);
    expect(store.value).toEqual([a, b]);
    expect(JSON.parse(shell.read(TODOS)!)).toEqual([a, b]);
    expect(shell.read(SYNCTHING)).toBeNull();
    expect(shell.read("/ws/.plumea/todos.json.bak")).not.toBeNull();
    expect(files.conflictCopies(root)).toEqual([]);
  });

  it("takes the copy's readable lists and leaves a copy with unreadable records as it is", async () => {
    const { files, store } = await loaded([a]);
    const broken = { id: "c", title: "Broken", items: [null] };
    const copy = JSON.stringify([a, null, b, broken]);
    shell.writeOutside(SYNCTHING, copy);
    await files.refreshSharedFiles(root);
    expect(store.value).toEqual([a, b, { ...broken, items: [] }]);
    expect(JSON.parse(shell.read(TODOS)!)).toEqual([a, b, { ...broken, items: [] }]);
    // The null list and the null item exist only there.
    expect(shell.read(SYNCTHING)).toBe(copy);
    expect(files.conflictCopies(root)).toEqual([]);
  });

  it("leaves a version it cannot choose in the copy, says so, and merges it as a list of its own when asked", async () => {
    const { files, store } = await loaded([a]);
    const copy = "/ws/.plumea/todos (conflicted copy 2026-12-17 031500).json";
    shell.writeOutside(copy, JSON.stringify([{ ...a, title: "Food" }, b]));
    await files.refreshSharedFiles(root);
    expect(store.value).toEqual([a, b]);
    expect(JSON.parse(shell.read(copy)!)).toEqual([{ ...a, title: "Food" }]);
    expect(files.conflictCopies(root)).toEqual([
      {
        file: "todos",
        group: "todos",
        main: ".plumea/todos.json",
        copy: ".plumea/todos (conflicted copy 2026-12-17 031500).json",
        differing: 1,
      },
    ]);

    await files.mergeConflictCopy(root, ".plumea/todos (conflicted copy 2026-12-17 031500).json");
    const titles = (store.value as { id: string; title: string }[]).map((entry) => entry.title);
    expect(titles).toEqual(["Groceries", "Trip", "Food"]);
    expect((store.value as { id: string }[])[2].id).not.toBe("a");
    expect(JSON.parse(shell.read(TODOS)!)).toEqual(store.value);
    expect(shell.read(copy)).toBeNull();
    expect(files.conflictCopies(root)).toEqual([]);
  });

  it("lists the copy the page keeps itself when both sides changed a list", async () => {
    const { files, store } = await loaded([a]);
    shell.writeOutside(TODOS, JSON.stringify([{ ...a, title: "Theirs" }]));
    store.value = [{ ...a, title: "Mine" }];
    await files.saveTodos(root, store.value);
    await files.refreshSharedFiles(root);
    expect(
      files
        .conflictCopies(root)
        .map((copy) => [copy.copy.startsWith(".plumea/todos.conflict-"), copy.differing]),
    ).toEqual([[true, 1]]);
  });

  it("stops showing a copy that was removed from the folder", async () => {
    const { files } = await loaded([a]);
    shell.writeOutside(SYNCTHING, JSON.stringify([{ ...a, title: "Food" }]));
    await files.refreshSharedFiles(root);
    expect(files.conflictCopies(root)).toHaveLength(1);
    shell.removeOutside(SYNCTHING);
    await files.refreshSharedFiles(root);
    expect(files.conflictCopies(root)).toEqual([]);
  });

  it("dismisses a copy for the session and leaves it in the folder", async () => {
    const { files } = await loaded([a]);
    shell.writeOutside(SYNCTHING, JSON.stringify([{ ...a, title: "Food" }]));
    await files.refreshSharedFiles(root);
    files.dismissConflictCopy(root, ".plumea/todos.sync-conflict-20261217-031500-ABCDEF7.json");
    expect(files.conflictCopies(root)).toEqual([]);
    expect(shell.read(SYNCTHING)).not.toBeNull();
  });

  it("keeps the newer version of a conversation both changed, and the older in the copy", async () => {
    const older = { updatedAt: 1, messages: [{ id: "m1", role: "user", content: "Old", createdAt: 1 }] };
    const newer = { updatedAt: 5, messages: [{ id: "m2", role: "user", content: "New", createdAt: 5 }] };
    const file = "/ws/.plumea/ai-conversations.json";
    const copy = "/ws/.plumea/ai-conversations (Jane's conflicted copy 2026-12-17).json";
    shell.writeOutside(file, JSON.stringify({ version: 1, conversations: { "note:a.md": older } }));
    const files = new SidecarFiles();
    await files.loadAiConversations(root);
    const store = memoryStore([]) as unknown as DataFileStore & { value: unknown };
    store.value = { version: 1, conversations: { "note:a.md": older } };
    files.attachStore(root, "aiConversations", store);
    shell.writeOutside(
      copy,
      JSON.stringify({ version: 1, conversations: { "note:a.md": newer, "note:b.md": older } }),
    );
    await files.refreshSharedFiles(root);
    expect(store.value).toEqual({ version: 1, conversations: { "note:a.md": newer, "note:b.md": older } });
    expect(JSON.parse(shell.read(file)!).conversations).toEqual({ "note:a.md": newer, "note:b.md": older });
    expect(JSON.parse(shell.read(copy)!).conversations).toEqual({ "note:a.md": older });
  });

  it("takes back a tag from a copy of the tag list", async () => {
    const travel = { id: "t", name: "Travel", color: "#10B981" };
    shell.writeOutside("/ws/data/notes/tags.json", "[]");
    const files = new SidecarFiles();
    await files.loadNotesBundle(root);
    const store = memoryStore([]);
    files.attachStore(root, "tags", store);
    shell.writeOutside(
      "/ws/data/notes/tags (Jane's conflicted copy 2026-12-17).json",
      JSON.stringify([travel]),
    );
    await files.refreshSharedFiles(root);
    expect(store.value).toEqual([travel]);
    expect(shell.tree("/ws/data/notes")).toEqual(["tags.json"]);
  });
});
