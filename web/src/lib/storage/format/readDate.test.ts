// Dates from the front matter: the form the page writes is taken as it is, and every other
// form goes through the date parser; both must give what parsing and printing would.
import { describe, expect, it } from "vitest";
import { seededRandom } from "@/testing/seededRandom";
import { readDate } from "./yamlValues";

const entry = (value: string) => ({ key: "created", lines: [`created: ${value}\n`] });

/** What reading a date meant before any shortcut: parse it, print it in UTC. */
function parsedAndPrinted(value: string): string | undefined {
  const trimmed = value.trim();
  if (!/^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)?\s*(Z|[+-]\d{2}(:?\d{2})?)?$/i.test(trimmed))
    return undefined;
  const time = Date.parse(trimmed.replace(" ", "T"));
  return Number.isFinite(time) ? new Date(time).toISOString() : undefined;
}

describe("reading a date", () => {
  it.each([
    ["the page's own form", "2026-03-04T05:06:07.089Z", "2026-03-04T05:06:07.089Z"],
    ["quoted", '"2026-03-04T05:06:07.089Z"', "2026-03-04T05:06:07.089Z"],
    ["a leap day", "2024-02-29T00:00:00.000Z", "2024-02-29T00:00:00.000Z"],
    [
      "a day the month does not have",
      "2026-02-29T00:00:00.000Z",
      parsedAndPrinted("2026-02-29T00:00:00.000Z"),
    ],
    [
      "February 29th of a century that is no leap year",
      "2100-02-29T00:00:00.000Z",
      parsedAndPrinted("2100-02-29T00:00:00.000Z"),
    ],
    ["the thirteenth month", "2026-13-01T00:00:00.000Z", undefined],
    ["the 24th hour", "2026-01-01T24:00:00.000Z", parsedAndPrinted("2026-01-01T24:00:00.000Z")],
    ["a lower-case zone", "2026-01-01T10:00:00.000z", "2026-01-01T10:00:00.000Z"],
    ["an offset", "2026-01-01T10:00:00+02:00", "2026-01-01T08:00:00.000Z"],
    ["a date only", "2026-01-01", "2026-01-01T00:00:00.000Z"],
    ["not a date", "soon", undefined],
  ])("%s", (_name, value, expected) => {
    expect(readDate(entry(value))).toBe(expected);
  });

  it("gives what parsing and printing give, over seeded dates of the page's shape", () => {
    const next = seededRandom(31);
    const pad = (value: number, width: number) => String(value).padStart(width, "0");
    for (let i = 0; i < 5000; i++) {
      const pick = (top: number) => Math.floor(next() * top);
      const value =
        `${pad(pick(10000), 4)}-${pad(pick(14), 2)}-${pad(pick(33), 2)}` +
        `T${pad(pick(26), 2)}:${pad(pick(62), 2)}:${pad(pick(62), 2)}.${pad(pick(1000), 3)}Z`;
      expect(readDate(entry(value)), value).toBe(parsedAndPrinted(value));
    }
  });
});
