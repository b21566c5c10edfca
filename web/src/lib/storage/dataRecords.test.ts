import { describe, expect, it } from "vitest";
import { CONVERSATION_ENVELOPE, TAG_LIST, TODO_LISTS, unreadableText, VISION_BOARDS } from "./dataRecords";
import { readRecords, restoreRecords, type Shape } from "./recordShapes";

const milk = { id: "a", content: "Milk", checked: false, time: "09:00" };
const groceries = { id: "l1", title: "Groceries", date: "2026-01-05", time: "12:00", items: [milk, null] };
const textCard = { id: "t", type: "text", content: "Run", position: { x: 1, y: 2 } };
const message = (id: string) => ({ id, role: "user", content: `said ${id}`, createdAt: 5 });

describe("reading records of their shape", () => {
  it.each<[string, Shape, unknown, unknown, Record<string, number>]>([
    [
      "a null to-do item: the list shows with its good items",
      TODO_LISTS,
      [groceries],
      [{ ...groceries, items: [milk] }],
      { todoItem: 1 },
    ],
    [
      "lists that are not lists, and one whose items are not a list",
      TODO_LISTS,
      [null, 3, { id: "l2", items: "none" }, { id: "l3", title: "Kept", extra: [1] }],
      [{ id: "l3", title: "Kept", extra: [1] }],
      { todoList: 3 },
    ],
    [
      "items of the wrong types, and a sub-task without text",
      TODO_LISTS,
      [
        {
          id: "l",
          items: [
            { id: 7, content: "x", checked: "yes" },
            { id: "b", content: "y", subItems: [{ id: "s" }, { id: "s2", content: "ok" }] },
          ],
        },
      ],
      [{ id: "l", items: [{ id: "b", content: "y", subItems: [{ id: "s2", content: "ok" }] }] }],
      { todoItem: 1, todoSubItem: 1 },
    ],
    [
      "a bad item inside a bad list counts once, as the list",
      TODO_LISTS,
      [{ title: "no id", items: [null, null] }],
      [],
      { todoList: 1 },
    ],
    [
      "a null board item and a text card without content",
      VISION_BOARDS,
      [{ id: "1", name: "Board", items: [null, { ...textCard, content: undefined }, textCard] }],
      [{ id: "1", name: "Board", items: [textCard] }],
      { boardItem: 2 },
    ],
    [
      "board items with a broken place or size",
      VISION_BOARDS,
      [
        {
          id: "1",
          name: "B",
          items: [
            { ...textCard, position: [1, 2] },
            { ...textCard, size: { width: "wide", height: 3 } },
            { ...textCard, type: "video" },
          ],
        },
      ],
      [{ id: "1", name: "B", items: [] }],
      { boardItem: 3 },
    ],
    [
      "tags that miss a colour",
      TAG_LIST,
      [
        { id: "1", name: "Work" },
        { id: "2", name: "Fun", color: "#000000" },
      ],
      [{ id: "2", name: "Fun", color: "#000000" }],
      { tag: 1 },
    ],
    [
      "conversations: a null one, one with no readable message, and a bad message among good ones",
      CONVERSATION_ENVELOPE,
      {
        version: 1,
        conversations: {
          "note:a.md": null,
          "note:b.md": { updatedAt: 1, messages: [{ id: "x" }] },
          "note:c.md": { updatedAt: 2, messages: [message("m1"), { ...message("m2"), createdAt: "soon" }] },
        },
      },
      { version: 1, conversations: { "note:c.md": { updatedAt: 2, messages: [message("m1")] } } },
      { conversation: 2, message: 1 },
    ],
  ])("%s", (_name, shape, stored, shown, unreadable) => {
    const read = readRecords(shape, stored);
    expect(read.shown).toEqual(shown);
    expect(read.unreadable).toEqual(unreadable);
  });

  it("takes a file whose records all fit as it is, the same value", () => {
    const lists = [{ ...groceries, items: [milk] }];
    expect(readRecords(TODO_LISTS, lists)).toEqual({ shown: lists, unreadable: {} });
    expect(readRecords(TODO_LISTS, lists).shown).toBe(lists);
  });

  it("reads a file that is not of its shape at all as nothing", () => {
    expect(readRecords(TODO_LISTS, { lists: [] }).shown).toBeNull();
  });
});

describe("putting unfit records back", () => {
  it("keeps the null item in its list, at its place, after the page changed the list", () => {
    const stored = [groceries];
    const shown = readRecords<(typeof groceries)[]>(TODO_LISTS, stored).shown!;
    const edited = [{ ...shown[0], items: [{ ...milk, checked: true }] }];
    expect(restoreRecords(TODO_LISTS, stored, edited)).toEqual([
      { ...groceries, items: [{ ...milk, checked: true }, null] },
    ]);
  });

  it.each([
    ["unchanged", ["a", "b", "c"], [0, "a", "b", 1, "c", 2]],
    ["a record added at the end", ["a", "b", "c", "d"], [0, "a", "b", 1, "c", 2, "d"]],
    ["the record before an unfit one removed", ["a", "c"], [0, "a", 1, "c", 2]],
    ["all records removed", [], [0, 1, 2]],
    ["records moved", ["c", "a", "b"], [0, "c", 2, "a", "b", 1]],
  ])("places unfit lists beside their neighbours: %s", (_name, ids, expected) => {
    const list = (id: string) => ({ id, items: [] });
    const stored = [0, list("a"), list("b"), 1, list("c"), 2];
    const restored = restoreRecords(TODO_LISTS, stored, (ids as string[]).map(list)) as unknown[];
    expect(
      restored.map((entry) => (typeof entry === "number" ? entry : (entry as { id: string }).id)),
    ).toEqual(expected);
  });

  it("keeps an unfit conversation under its key, and an unfit message in its conversation", () => {
    const stored = {
      version: 1,
      conversations: {
        "note:a.md": "broken",
        "note:c.md": { updatedAt: 2, messages: [message("m1"), 4] },
      },
    };
    const next = {
      version: 1,
      conversations: { "note:c.md": { updatedAt: 3, messages: [message("m1"), message("m3")] } },
    };
    expect(restoreRecords(CONVERSATION_ENVELOPE, stored, next)).toEqual({
      version: 1,
      conversations: {
        "note:c.md": { updatedAt: 3, messages: [message("m1"), 4, message("m3")] },
        "note:a.md": "broken",
      },
    });
  });
});

it.each([
  ["todoItem", 1, "1 to-do item could not be read."],
  ["todoItem", 2, "2 to-do items could not be read."],
  ["boardItem", 3, "3 board items could not be read."],
  ["message", 1, "1 assistant message could not be read."],
] as const)("names %s ×%i as %j", (kind, count, text) => {
  expect(unreadableText(kind, count)).toBe(text);
});
