import { describe, expect, it } from "vitest";
import { countNotesPerTag, isHexColor, withHash } from "./tag-rules";

describe("tag colours", () => {
  it.each([
    ["#22d3ee", true],
    ["#22D3EE", true],
    ["22d3ee", false],
    ["#22d3e", false],
    ["#22d3eef", false],
    ["#ggggggg", false],
  ])("isHexColor(%s) is %s", (value, expected) => {
    expect(isHexColor(value)).toBe(expected);
  });

  it("adds the missing leading hash only", () => {
    expect([withHash("22d3ee"), withHash("#22d3ee")]).toEqual(["#22d3ee", "#22d3ee"]);
  });
});

describe("countNotesPerTag", () => {
  it("starts every tag at 0 and counts each note once per tag it carries", () => {
    const tags = [{ id: "1" }, { id: "2" }, { id: "3" }];
    const notes = [{ tags: [{ id: "1" }, { id: "2" }] }, { tags: [{ id: "1" }] }, { tags: [] }];
    expect(countNotesPerTag(tags, notes)).toEqual({ "1": 2, "2": 1, "3": 0 });
  });
});
