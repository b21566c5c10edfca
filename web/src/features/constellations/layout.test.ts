import { afterEach, describe, expect, it } from "vitest";
import type { Tag } from "@/lib/storage";
import { layoutConstellation, nodeAt, type LayoutInput } from "./layout";
import { readThemeColors, themeColor } from "./themeColors";

const tag = (id: string): Tag => ({ id, name: `Tag ${id}`, color: "#123456" });
const fixed = (value: number) => () => value;
const base = (overrides: Partial<LayoutInput>): LayoutInput => ({
  notes: [],
  tags: [],
  contentLinks: [],
  showContent: true,
  width: 800,
  height: 600,
  random: fixed(0.5),
  ...overrides,
});
const place = (layout: ReturnType<typeof layoutConstellation>, id: string) => {
  const node = layout.nodes.find((candidate) => candidate.id === id)!;
  return [Math.round(node.x * 1e6) / 1e6, Math.round(node.y * 1e6) / 1e6];
};

describe("constellation layout", () => {
  it("puts tags clockwise on a circle of a quarter of the shorter side, starting to the right", () => {
    const layout = layoutConstellation(base({ tags: ["1", "2", "3", "4"].map(tag) }));
    expect(layout.nodes.map((node) => [node.id, ...place(layout, node.id), node.radius])).toEqual([
      ["tag-1", 550, 300, 8],
      ["tag-2", 400, 450, 8],
      ["tag-3", 250, 300, 8],
      ["tag-4", 400, 150, 8],
    ]);
  });

  it.each([
    ["at the mean of its tags", ["1", "3"], 0.5, [400, 300]],
    ["halfway to the top-left corner when one of two tags has no star", ["1", "gone"], 0.5, [275, 150]],
    ["offset by up to 50 px on each axis", ["1"], 0, [500, 250]],
    ["in the middle of the area without tags", [], 0, [160, 120]],
    ["in the middle 60 per cent at most", [], 1, [640, 480]],
  ])("places a note %s", (_name, tagIds, random, expected) => {
    const notes = [{ id: "n.md", title: "N", tags: tagIds.map(tag) }];
    const layout = layoutConstellation(
      base({ tags: ["1", "2", "3", "4"].map(tag), notes, random: fixed(random) }),
    );
    expect(place(layout, "note-n.md")).toEqual(expected);
  });

  it("lists tag links before content links, joins only existing tags, and drops content links when switched off", () => {
    const input = base({
      tags: [tag("1")],
      notes: [
        { id: "a.md", title: "A", tags: [tag("1"), tag("gone")] },
        { id: "sub/b.md", title: "B", tags: [] },
      ],
      contentLinks: [
        { sourceId: "a.md", targetId: "sub/b.md", strength: 0.5 },
        { sourceId: "sub/b.md", targetId: "a.md", strength: 0.5 },
      ],
    });
    const on = layoutConstellation(input);
    expect(on.nodes.map((node) => node.id)).toEqual(["tag-1", "note-a.md", "note-sub/b.md"]);
    expect(on.links).toEqual([
      { source: "note-a.md", target: "tag-1", type: "tag" },
      { source: "note-a.md", target: "note-sub/b.md", type: "content", strength: 0.5 },
      { source: "note-sub/b.md", target: "note-a.md", type: "content", strength: 0.5 },
    ]);
    expect(layoutConstellation({ ...input, showContent: false }).links).toEqual([on.links[0]]);
  });

  it("finds the first node within its radius plus 5 px, tags before notes", () => {
    const layout = layoutConstellation(
      base({ tags: [tag("1")], notes: [{ id: "a.md", title: "A", tags: [tag("1")] }] }),
    );
    // The note sits on its only tag's star: the star wins.
    expect(nodeAt(layout.nodes, 550 + 12, 300)?.id).toBe("tag-1");
    expect(nodeAt(layout.nodes, 550 + 14, 300)).toBeNull();
    const alone = layout.nodes.filter((node) => node.type === "note");
    expect(nodeAt(alone, 550, 300 + 10)?.id).toBe("note-a.md");
    expect(nodeAt(alone, 550, 300 + 11)).toBeNull();
  });
});

describe("theme colours", () => {
  it.each([
    ["", "rgba(148, 163, 184, 0.4)"],
    ["#ff0000", "#ff0000"],
    ["rgb(1, 2, 3)", "rgb(1, 2, 3)"],
    ["rgba(1, 2, 3, 0.5)", "rgba(1, 2, 3, 0.5)"],
    [" 330 81% 60% ", "hsla(330, 81%, 60%, 0.4)"],
    ["hsl(330, 81%, 60%)", "hsla(330, 81%, 60%, 0.4)"],
    ["hsla(330 81% 60% / 1)", "hsla(330, 81%, 60%, 0.4)"],
  ])("%j gives %s", (value, expected) => {
    expect(themeColor(value, 0.4)).toBe(expected);
  });
});

describe("the theme's colours on the page", () => {
  afterEach(() => {
    document.head.querySelector("style[data-test-theme]")?.remove();
    document.body.className = "";
  });

  it("come from where the theme and accent classes sit, so Light mode and the accent show", () => {
    const style = document.createElement("style");
    style.dataset.testTheme = "";
    style.textContent = `
      :root { --foreground: 0 0% 98%; --primary: 330 81% 60%; }
      .theme-light { --foreground: 222 47% 11%; }
      .accent-blue { --primary: 217 91% 60%; }
    `;
    document.head.append(style);
    document.body.classList.add("theme-light", "accent-blue");
    const color = readThemeColors();
    expect(color("foreground", 0.8)).toBe("hsla(222, 47%, 11%, 0.8)");
    expect(color("primary", 0.4)).toBe("hsla(217, 91%, 60%, 0.4)");
  });
});
