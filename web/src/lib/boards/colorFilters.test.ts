import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { COLOR_FILTERS_KEY, loadColorFilter, saveColorFilter, toggleColor } from "./colorFilters";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("colour filters in local storage", () => {
  it("keeps one list per board and leaves other boards' entries alone", () => {
    localStorage.setItem(COLOR_FILTERS_KEY, JSON.stringify({ other: ["#111827"], keep: "anything" }));
    saveColorFilter("1", ["#3b82f6"]);
    expect(loadColorFilter("1")).toEqual(["#3b82f6"]);
    expect(loadColorFilter("other")).toEqual(["#111827"]);
    expect(JSON.parse(localStorage.getItem(COLOR_FILTERS_KEY)!)).toEqual({
      other: ["#111827"],
      keep: "anything",
      "1": ["#3b82f6"],
    });
  });

  it.each([
    ["a missing key", null, []],
    ["an entry that is not a list", JSON.stringify({ "1": "#3b82f6" }), []],
    ["upper-case colours", JSON.stringify({ "1": ["#3B82F6"] }), ["#3b82f6"]],
  ])("reads %s", (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem(COLOR_FILTERS_KEY, stored);
    expect(loadColorFilter("1")).toEqual(expected);
  });

  it("reads unreadable text as no filter with a warning, and a save starts a fresh object", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    localStorage.setItem(COLOR_FILTERS_KEY, "{not json");
    expect(loadColorFilter("1")).toEqual([]);
    expect(warn).toHaveBeenCalledWith("Failed to load Vision Board color filters", expect.anything());
    saveColorFilter("1", ["#ef4444"]);
    expect(JSON.parse(localStorage.getItem(COLOR_FILTERS_KEY)!)).toEqual({ "1": ["#ef4444"] });
  });

  it("logs a failed write", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    saveColorFilter("1", ["#ef4444"]);
    expect(error).toHaveBeenCalledWith("Failed to persist Vision Board color filters", expect.anything());
  });

  it("switches a colour in and out in lower case", () => {
    expect(toggleColor(["#ef4444"], "#3B82F6")).toEqual(["#ef4444", "#3b82f6"]);
    expect(toggleColor(["#ef4444", "#3b82f6"], "#EF4444")).toEqual(["#3b82f6"]);
  });
});
