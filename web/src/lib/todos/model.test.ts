import { afterEach, describe, expect, it } from "vitest";
import {
  displayOrder,
  formatItemTime,
  formatListDate,
  readStoredLists,
  todayLocal,
  toSyncReminderItems,
  type TodoItem,
  type TodoList,
} from "./model";

const item = (id: string, time: string, extra: Partial<TodoItem> = {}): TodoItem => ({
  id,
  content: `task ${id}`,
  checked: false,
  time,
  ...extra,
});

describe("reminder sync items", () => {
  it("flattens every list's items in order, leaves sub-tasks out and fills the defaults", () => {
    const lists = [
      {
        id: "l1",
        title: "",
        date: "2026-01-05",
        time: "12:00",
        items: [
          item("a", "", {
            content: "",
            reminderEnabled: true,
            subItems: [item("sub", "08:00", { reminderEnabled: true })],
          }),
          item("b", "09:30", { checked: true }),
        ],
      },
      // As read from a file: no date, no items array.
      { id: "l2", title: "Dateless", items: [{ id: "c", content: "x", checked: false, time: "07:00" }] },
      { id: "l3", title: "No items" },
    ] as unknown as TodoList[];

    expect(toSyncReminderItems(lists)).toEqual([
      {
        listId: "l1",
        listTitle: "Untitled List",
        listDate: "2026-01-05",
        taskId: "a",
        taskTitle: "Untitled Task",
        taskTime: "12:00",
        checked: false,
        reminderEnabled: true,
      },
      {
        listId: "l1",
        listTitle: "Untitled List",
        listDate: "2026-01-05",
        taskId: "b",
        taskTitle: "task b",
        taskTime: "09:30",
        checked: true,
        reminderEnabled: false,
      },
      {
        listId: "l2",
        listTitle: "Dateless",
        listDate: "",
        taskId: "c",
        taskTitle: "x",
        taskTime: "07:00",
        checked: false,
        reminderEnabled: false,
      },
    ]);
  });

  it("sends an empty set when no list is left", () => {
    expect(toSyncReminderItems([])).toEqual([]);
  });
});

describe("display order and times", () => {
  const items = [item("1", "14:30"), item("2", ""), item("3", "09:00"), item("4", "08:15"), item("5", "")];

  it("shows timed items by time, then untimed ones in list order, without touching the stored order", () => {
    expect(displayOrder(items).map((entry) => entry.id)).toEqual(["4", "3", "1", "2", "5"]);
    expect(items.map((entry) => entry.id)).toEqual(["1", "2", "3", "4", "5"]);
  });

  it.each([
    ["14:30", true, "2:30 PM"],
    ["00:05", true, "12:05 AM"],
    ["14:30", false, "14:30"],
    ["", true, ""],
    ["soon", true, "soon"],
  ])("formats %j (12h %s) as %j", (time, twelveHour, shown) => {
    expect(formatItemTime(time, twelveHour)).toBe(shown);
  });
});

describe("dates", () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
  });

  it("takes today's date in local time east of UTC, not the UTC day", () => {
    process.env.TZ = "Asia/Tokyo";
    // 00:30 on 5 January in Tokyo is still 4 January in UTC.
    expect(todayLocal(new Date("2026-01-04T15:30:00Z"))).toBe("2026-01-05");
  });

  it.each([
    ["2026-01-05", "Jan 5, 2026"],
    ["2026-02-30", "2026-02-30"],
    [undefined, "No date"],
    ["", "No date"],
  ])("shows the list date %j as %j", (date, shown) => {
    expect(formatListDate(date, "MMM d, yyyy")).toBe(shown);
  });
});

describe("stored lists", () => {
  it.each([
    ["an array of lists, unknown keys kept", [{ id: "l", extra: 1 }], [{ id: "l", extra: 1 }]],
    ["non-object entries passed over", [{ id: "l" }, 3, null], [{ id: "l" }]],
    ["an object", { lists: [] }, null],
    ["a number", 4, null],
  ])("reads %s", (_name, stored, expected) => {
    expect(readStoredLists(stored)).toEqual(expected);
  });
});
