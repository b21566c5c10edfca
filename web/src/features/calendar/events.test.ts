import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { eventInstant, eventsOnDay, excerpt, timeField, upcomingEvents } from "./events";

const zone = process.env.TZ;
beforeEach(() => {
  // East of UTC, so a late-evening local time lies on another UTC day.
  process.env.TZ = "Europe/Berlin";
});
afterEach(() => {
  process.env.TZ = zone;
});

const note = (id: string, createdAt: string) => ({ id, createdAt });

describe("placing notes on days", () => {
  it("lists a note on its local day, whatever the UTC date, and passes over invalid instants", () => {
    const notes = [
      note("late", "2026-01-05T22:30:00.000Z"), // 23:30 on 5 January in Berlin
      note("next", "2026-01-05T23:30:00.000Z"), // 00:30 on 6 January in Berlin
      note("early", "2026-01-04T23:10:00.000Z"), // 00:10 on 5 January in Berlin
      note("broken", "not a date"),
      note("empty", ""),
    ];
    expect(eventsOnDay(notes, new Date(2026, 0, 5, 12)).map((entry) => entry.id)).toEqual(["late", "early"]);
    expect(eventsOnDay(notes, new Date(2026, 0, 6, 12)).map((entry) => entry.id)).toEqual(["next"]);
  });

  it("shows the five earliest notes at or after now, in ascending order", () => {
    const now = new Date("2026-03-01T10:00:00.000Z");
    const notes = [
      note("past", "2026-02-28T10:00:00.000Z"),
      ...[7, 3, 6, 1, 5, 2, 4].map((day) => note(`d${day}`, `2026-03-0${day + 1}T09:00:00.000Z`)),
      note("now", now.toISOString()),
      note("broken", "soon"),
    ];
    expect(upcomingEvents(notes, now).map((entry) => entry.id)).toEqual(["now", "d1", "d2", "d3", "d4"]);
  });
});

describe("the dialog's time", () => {
  it.each([
    ["14:05", "2026-01-05T13:05:00.000Z"],
    ["", "2026-01-04T23:00:00.000Z"],
    ["7", "2026-01-05T06:00:00.000Z"],
    ["23:30", "2026-01-05T22:30:00.000Z"],
  ])("stores the day at %j local time as %s", (time, instant) => {
    expect(eventInstant(new Date(2026, 0, 5, 12), time)).toBe(instant);
  });

  it("fills the edit dialog with the local time in two-digit form", () => {
    expect(timeField(note("n", "2026-01-05T08:04:00.000Z"))).toBe("09:04");
  });
});

it("shows only the first 100 characters of a long text", () => {
  expect(excerpt("x".repeat(150))).toHaveLength(100);
  expect(excerpt("short")).toBe("short");
});

it.each([
  ["plain text of the Markdown", "**Bold** and [link](x)", "Bold and link"],
  ["no markers left", "# Heading\n\n- item one\n- item two", "Heading item one item two"],
  ["a pair kept whole at the cut", `${"x".repeat(99)}😀tail`, "x".repeat(99)],
  ["a pair kept whole before the cut", `${"x".repeat(98)}😀tail`, `${"x".repeat(98)}😀`],
  ["words after markers counted", `**${"y".repeat(120)}**`, "y".repeat(100)],
])("excerpt: %s", (_, content, expected) => {
  expect(excerpt(content)).toBe(expected);
});
