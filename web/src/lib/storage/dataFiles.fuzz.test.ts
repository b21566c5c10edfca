import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { readConversations, withMessages } from "@/features/assistant/conversations";
import type { AssistantMessage } from "@/features/assistant/types";
import {
  boardItemsOf,
  colorOptions,
  effectiveColor,
  itemName,
  itemSize,
  placeNewItem,
  visibleItems,
  type BoardItem,
  type VisionBoard,
} from "@/lib/boards";
import {
  displayOrder,
  formatItemTime,
  formatListDate,
  itemsOf,
  progressOf,
  readStoredLists,
  subItemsOf,
  toSyncReminderItems,
  type TodoList,
} from "@/lib/todos";
import {
  DATA_FILE_KINDS,
  DATA_FILE_PATHS,
  fuzzCase,
  fuzzSeeds,
  type Json,
  type Mutated,
} from "@/testing/dataFileFuzz";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { readViewState } from "./pageFiles";
import { sameJSON } from "./recordMerge";
import { SidecarFiles } from "./sidecarFiles";
import type { DesktopRoot } from "./types";

// Seeded mutations of valid data files (keys dropped, wrong types, nulls, huge values, deep nesting,
// arrays for objects and back) read through the storage layer and the page's models, then written
// again after a change. A failing case names its seed: PLUMEA_FUZZ_SEED=<seed> runs it alone.

const SEEDS = fuzzSeeds(Number(process.env.PLUMEA_FUZZ_CASES ?? 400));

let shell: MemoryShell;
const root: DesktopRoot = { kind: "desktop", name: "ws", path: "/ws", source: "workspace" };
const PATHS = Object.fromEntries(
  DATA_FILE_KINDS.map((kind) => [kind, `/ws/${DATA_FILE_PATHS[kind]}`]),
) as Record<(typeof DATA_FILE_KINDS)[number], string>;
const TARGETS = DATA_FILE_KINDS;

beforeEach(() => {
  shell = installMemoryShell();
  shell.mkdirs("/ws/.plumea");
  shell.mkdirs("/ws/data/notes");
  shell.approved = "/ws";
  for (const level of ["warn", "error"] as const)
    vi.spyOn(console, level).mockImplementation(() => undefined);
});
afterEach(() => {
  removeShell();
  vi.restoreAllMocks();
});

const read = (path: string): unknown => JSON.parse(shell.read(path) ?? "null");
const isObject = (value: unknown): value is Record<string, Json> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const idOf = (value: unknown) => (isObject(value) ? value.id : undefined);

/** Records of the valid file the mutations never reached are shown, under every parent that is. */
function expectUntouchedShown(
  original: Json[],
  shown: readonly unknown[],
  touched: Set<string>,
  nest: string[],
) {
  const shownById = new Map(shown.map((record) => [idOf(record), record]));
  for (const record of original) {
    const id = idOf(record) as string;
    if (touched.has(id)) continue;
    expect(shownById.has(id), `record ${id} is shown`).toBe(true);
  }
  if (nest.length === 0) return;
  const [field, ...deeper] = nest;
  for (const record of original) {
    const kept = shownById.get(idOf(record));
    if (!isObject(record) || !isObject(kept)) continue;
    const children = record[field];
    if (Array.isArray(children) && Array.isArray(kept[field]))
      expectUntouchedShown(children, kept[field] as unknown[], touched, deeper);
  }
}

/** Ids that appear once in a list, so an edit of that record lands on one place in the file. */
function uniqueIn(raw: unknown[], id: unknown): boolean {
  return raw.filter((entry) => idOf(entry) === id).length === 1;
}

/** The page changes one shown record (or adds one); the file must then be the mutated one with that change. */
async function expectWriteKeepsTheRest(
  raw: Json,
  shown: Record<string, unknown>[],
  field: string,
  fresh: Record<string, unknown>,
  save: (records: unknown[]) => Promise<void>,
  path: string,
) {
  const rawList = raw as Json[];
  const target = shown.find((record) => uniqueIn(rawList, record.id));
  let next: unknown[];
  let expected: unknown[];
  if (target) {
    next = shown.map((record) => (record === target ? { ...record, [field]: "edited" } : record));
    expected = rawList.map((entry) =>
      idOf(entry) === target.id ? { ...(entry as Record<string, Json>), [field]: "edited" } : entry,
    );
  } else {
    next = [...shown, fresh];
    expected = [...rawList, fresh];
  }
  await save(next);
  expect(read(path)).toEqual(expected);
}

function checkSyncItems(lists: TodoList[]) {
  const items = toSyncReminderItems(lists);
  // The reminder engine refuses the whole call when one item lacks a key or has the wrong type.
  for (const item of items) {
    for (const key of ["listId", "listTitle", "listDate", "taskId", "taskTitle", "taskTime"] as const)
      expect(typeof item[key]).toBe("string");
    expect(typeof item.checked).toBe("boolean");
    expect(typeof item.reminderEnabled).toBe("boolean");
  }
  expect(items.map((item) => item.taskId)).toEqual(
    lists.flatMap((list) => itemsOf(list).map((entry) => String(entry.id))),
  );
}

async function fuzzTodos(mutated: Mutated, original: Json[]) {
  const files = new SidecarFiles();
  const lists = readStoredLists(await files.loadTodos(root));
  if (!Array.isArray(mutated.value)) {
    expect(lists).toBeNull();
    return;
  }
  expect(lists).not.toBeNull();
  for (const list of lists!) {
    progressOf(list);
    formatListDate(list.date, "MMM d, yyyy");
    for (const entry of displayOrder(itemsOf(list))) {
      formatItemTime(entry.time, true);
      subItemsOf(entry).forEach((sub) => formatItemTime(sub.time, false));
    }
  }
  checkSyncItems(lists!);
  expectUntouchedShown(original, lists!, mutated.touched, ["items", "subItems"]);
  expect(Object.keys(files.unreadableRecords(root)).length === 0).toBe(sameJSON(lists, mutated.value));
  await expectWriteKeepsTheRest(
    mutated.value,
    lists!,
    "title",
    { id: "fresh", title: "New", date: "2026-01-01", time: "12:00", items: [] },
    (next) => files.saveTodos(root, next),
    PATHS.todos,
  );
}

function exerciseBoards(boards: VisionBoard[], tags: { color: string }[]) {
  const options = colorOptions(tags);
  for (const board of boards) {
    const items: BoardItem[] = boardItemsOf(board);
    for (const item of items) {
      itemSize(item);
      itemName(item, items);
      effectiveColor(item, options);
    }
    visibleItems(items, [options[0]], options);
    placeNewItem(items, "text");
  }
}

async function fuzzBundle(target: "boards" | "tags", mutated: Mutated, original: Json[], other: Json[]) {
  const files = new SidecarFiles();
  const loading = files.loadNotesBundle(root);
  // A file holding null holds no records: it reads as missing.
  if (mutated.value === null) return void (await loading);
  if (!Array.isArray(mutated.value)) {
    await expect(loading).rejects.toThrow();
    return;
  }
  const bundle = (await loading)!;
  exerciseBoards(bundle.visionBoards, bundle.tags);
  const shown = (target === "boards" ? bundle.visionBoards : bundle.tags) as Record<string, unknown>[];
  expectUntouchedShown(original, shown, mutated.touched, target === "boards" ? ["items"] : []);
  await expectWriteKeepsTheRest(
    mutated.value,
    shown,
    "name",
    target === "boards"
      ? { id: "fresh", name: "New", items: [] }
      : { id: "fresh", name: "New", color: "#000000" },
    (next) =>
      files.saveNotesBundle(root, {
        tags: target === "tags" ? (next as never) : bundle.tags,
        visionBoards: target === "boards" ? (next as never) : bundle.visionBoards,
      }),
    PATHS[target],
  );
  // The other file of the bundle was whole and stays as it was.
  expect(read(target === "boards" ? PATHS.tags : PATHS.boards)).toEqual(other);
}

async function fuzzConversations(mutated: Mutated, original: Record<string, Json>) {
  const files = new SidecarFiles();
  const map = readConversations(await files.loadAiConversations(root));
  const envelope = mutated.value;
  if (!isObject(envelope) || !isObject(envelope.conversations)) return;
  const stored = envelope.conversations;
  for (const [key, conversation] of Object.entries(original))
    if (sameJSON(stored[key], conversation))
      expect(
        map[key]?.messages.map((message) => message.id),
        `conversation ${key}`,
      ).toEqual(
        ((conversation as { messages: { id: string }[] }).messages ?? []).map((message) => message.id),
      );
  const shownKey = Object.keys(map)[0] ?? "section:notes";
  const added: AssistantMessage = { id: "fresh", role: "user", content: "Added", createdAt: 9 };
  await files.saveAiConversations(
    root,
    withMessages(map, shownKey, [...(map[shownKey]?.messages ?? []), added], 5000),
  );
  const written = (read(PATHS.conversations) as { conversations: Record<string, { messages: unknown[] }> })
    .conversations;
  for (const [key, conversation] of Object.entries(stored)) {
    if (!(key in map)) {
      // Not shown: in the file exactly as it was (unless the page now keeps its own conversation
      // there), but for a conversation without messages, which every write drops.
      const empty =
        isObject(conversation) && Array.isArray(conversation.messages) && conversation.messages.length === 0;
      if (key !== shownKey && !empty) expect(written[key], `conversation ${key} kept`).toEqual(conversation);
      continue;
    }
    const messages = (conversation as { messages: unknown[] }).messages;
    const kept = written[key].messages;
    // Every message stays, the unreadable ones as they were, in their order.
    const shownIds = new Set(map[key].messages.map((message) => message.id));
    const expected = messages.map((message) =>
      shownIds.has(idOf(message) as string) ? idOf(message) : message,
    );
    const actual = kept
      .filter((message) => idOf(message) !== "fresh")
      .map((message) => (shownIds.has(idOf(message) as string) ? idOf(message) : message));
    expect(actual.slice(-200)).toEqual(expected.slice(-200));
  }
}

async function fuzzViewState(mutated: Mutated) {
  const state = await readViewState(root);
  expect(state.expandedDirectories.every((label) => typeof label === "string")).toBe(true);
  const stored = isObject(mutated.value) ? mutated.value.expandedDirectories : undefined;
  const labels = Array.isArray(stored) ? stored.filter((label) => typeof label === "string") : [];
  expect(state.expandedDirectories).toEqual(labels);
}

it.each(SEEDS)(
  "seed %i: every well-shaped record is read and none is lost on the next write",
  async (seed) => {
    const { files, target, mutated, stored } = fuzzCase(seed);
    for (const kind of TARGETS) shell.writeOutside(PATHS[kind], JSON.stringify(stored[kind]));
    try {
      if (target === "todos") await fuzzTodos(mutated, files.todos);
      else if (target === "boards") await fuzzBundle("boards", mutated, files.boards, files.tags);
      else if (target === "tags") await fuzzBundle("tags", mutated, files.tags, files.boards);
      else if (target === "conversations")
        await fuzzConversations(mutated, files.conversations.conversations);
      else await fuzzViewState(mutated);
    } catch (error) {
      throw new Error(`${target} after ${mutated.steps.join("; ")}: ${String(error)}`, { cause: error });
    }
  },
);
