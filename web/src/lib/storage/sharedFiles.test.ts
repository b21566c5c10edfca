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
