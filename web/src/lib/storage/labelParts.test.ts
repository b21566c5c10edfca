// A label's parent and title are read for every note of a scan: the quick reading of a plain
// label must give what splitting it on "/" gives, for every shape a label may take.
import { describe, expect, it } from "vitest";
import { noteTitleFromPath } from "./format/noteFile";
import { parentLabel, readableName, splitLabel } from "./paths";

const bySplitting = {
  parent: (label: string) => splitLabel(label).slice(0, -1).join("/"),
  title: (label: string) => {
    const name = (label.split("/").filter(Boolean).pop() ?? label).replace(
      /[\u{10FE80}-\u{10FEFF}]/gu,
      "\uFFFD",
    );
    const title = name.replace(/\.(md|markdown)$/i, "");
    return title === "" ? name : title;
  },
};

describe("the parts of a label", () => {
  it.each([
    "Plan.md",
    "Work/Deep/Plan.md",
    "Work//Plan.md",
    "/Plan.md",
    "Work/",
    "Work/.md",
    "",
    "/",
    "a/b/",
    "Ärchiv/caf\u{10FEE9}.markdown",
    "\u{10FEE9}/x.MD",
  ])("%j", (label) => {
    expect(parentLabel(label)).toBe(bySplitting.parent(label));
    expect(noteTitleFromPath(label)).toBe(bySplitting.title(label));
  });

  it("shows an escaped byte as U+FFFD and leaves any other text as it is", () => {
    expect(readableName("caf\u{10FEE9}")).toBe("caf\uFFFD");
    expect(readableName("Ünïcode \u{1F600}")).toBe("Ünïcode \u{1F600}");
  });
});
