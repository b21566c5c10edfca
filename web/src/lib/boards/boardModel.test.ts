import { describe, expect, it } from "vitest";
import { defaultTags } from "@/lib/storage";
import {
  assistantPictureItem,
  colorOptions,
  effectiveColor,
  mediaPrefixFromFileName,
  newBoardItem,
  PALETTE,
  resizedSize,
  visibleItems,
  type BoardItem,
} from "./boardModel";

const item = (id: string, accentColor?: string): BoardItem => ({
  id,
  type: "text",
  content: id,
  position: { x: 0, y: 0 },
  ...(accentColor ? { accentColor } : {}),
});

describe("colour options", () => {
  it("are the palette followed by the built-in tags' colours that are new in lower case", () => {
    expect(colorOptions(defaultTags())).toEqual([...PALETTE, "#9b87f5"]);
  });

  it("skip empty tag colours and keep each colour at its first place", () => {
    const options = colorOptions([
      { color: "" },
      { color: "#ABCDEF" },
      { color: "#abcdef" },
      { color: "#EF4444" },
    ]);
    expect(options).toEqual([...PALETTE, "#abcdef"]);
  });

  it("give an item without an accent the first option as its colour, and lower-case the others", () => {
    const options = colorOptions([]);
    expect(effectiveColor(item("a"), options)).toBe("#ef4444");
    expect(effectiveColor(item("b", "#3B82F6"), options)).toBe("#3b82f6");
  });
});

describe("new items", () => {
  it.each([
    ["text", { x: 100, y: 100 }, { width: 280, height: 180 }],
    ["image", { x: 200, y: 100 }, { width: 250, height: 150 }],
  ] as const)("a %s item starts at its place and size with the default accent", (type, position, size) => {
    const created = newBoardItem(type, "content");
    expect(created).toMatchObject({ type, content: "content", position, size, accentColor: "#ef4444" });
    expect(created.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(newBoardItem(type, "x").id).not.toBe(created.id);
  });

  it("a picture the assistant pins has no accent colour", () => {
    const pinned = assistantPictureItem("data:image/png;base64,AAAA");
    expect(pinned).toMatchObject({
      type: "image",
      position: { x: 200, y: 100 },
      size: { width: 250, height: 150 },
    });
    expect("accentColor" in pinned).toBe(false);
  });
});

describe("resizing", () => {
  const start = { width: 280, height: 180 };
  it.each([
    ["grows with the travel", { x: 20, y: -30 }, { width: 300, height: 150 }],
    ["stops at 120 by 90", { x: -500, y: -500 }, { width: 120, height: 90 }],
    ["stops at 1400 by 1400", { x: 5000, y: 5000 }, { width: 1400, height: 1400 }],
  ])("%s", (_name, travel, expected) => {
    expect(resizedSize(start, travel)).toEqual(expected);
  });
});

describe("colour filter", () => {
  const options = colorOptions([]);
  const items = [item("plain"), item("blue", "#3b82f6"), item("green", "#22C55E")];
  it.each([
    ["no filter shows every item", [], ["plain", "blue", "green"]],
    ["a blue filter hides items without an accent", ["#3b82f6"], ["blue"]],
    ["the default accent brings back items without one", ["#3b82f6", "#ef4444"], ["plain", "blue"]],
    ["stored colours match in any letter case", ["#22c55e"], ["green"]],
  ])("%s", (_name, filter, ids) => {
    expect(visibleItems(items, filter, options).map((shown) => shown.id)).toEqual(ids);
  });
});

describe("media file-name prefix", () => {
  it.each([
    ["Summer Trip (2024).JPG", "summer-trip-2024"],
    ["café_photo.png", "caf-photo"],
    ["archive.tar.gz", "archive-tar"],
    ["---.png", "vision-board-image"],
    [".png", "vision-board-image"],
  ])("%s gives %s", (name, prefix) => {
    expect(mediaPrefixFromFileName(name)).toBe(prefix);
  });
});
