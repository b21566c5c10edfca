import { describe, expect, it } from "vitest";
import { defaultTags } from "@/lib/storage";
import {
  assistantPictureItem,
  colorOptions,
  DEFAULT_ITEM_SIZE,
  effectiveColor,
  itemName,
  mediaPrefixFromFileName,
  newBoardItem,
  PALETTE,
  placeNewItem,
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

describe("item names", () => {
  const picture = (id: string): BoardItem => ({ id, type: "image", content: "x", position: { x: 0, y: 0 } });
  const text = (id: string, content: string): BoardItem => ({
    id,
    type: "text",
    content,
    position: { x: 0, y: 0 },
  });
  const board = [
    text("a", "\n  \n  Run a marathon  \nin spring"),
    picture("p1"),
    text("b", "   "),
    picture("p2"),
    text("c", "x".repeat(41)),
    text("d", "😀".repeat(45)),
  ];
  it.each([
    ["a", 'Text card "Run a marathon"'],
    ["p1", "Picture 1"],
    ["b", "Empty text card"],
    ["p2", "Picture 2"],
    ["c", `Text card "${"x".repeat(40)}…"`],
    ["d", `Text card "${"😀".repeat(40)}…"`],
  ])("%s is named %s", (id, name) => {
    expect(
      itemName(
        board.find((item) => item.id === id)!,
        board,
      ),
    ).toBe(name);
  });
});

describe("where a new item goes", () => {
  const at = (type: BoardItem["type"], x: number, y: number): BoardItem => ({
    id: `${type}-${x}-${y}`,
    type,
    content: "",
    position: { x, y },
    size: { ...DEFAULT_ITEM_SIZE[type] },
  });
  const bandsCovered = (items: BoardItem[], place: { x: number; y: number }, type: BoardItem["type"]) =>
    items.filter((item) => {
      const size = DEFAULT_ITEM_SIZE[type];
      const width = item.size?.width ?? DEFAULT_ITEM_SIZE[item.type].width;
      return (
        place.x < item.position.x + width &&
        item.position.x < place.x + size.width &&
        place.y < item.position.y + 36 &&
        item.position.y < place.y + size.height
      );
    });

  it.each([
    { type: "text" as const, expected: { x: 100, y: 100 } },
    { type: "image" as const, expected: { x: 200, y: 100 } },
  ])("on an empty board a $type keeps its usual place", ({ type, expected }) => {
    expect(placeNewItem([], type)).toEqual(expected);
  });

  it("puts a picture after a text card clear of the card's buttons", () => {
    const items = [at("text", 100, 100)];
    const place = placeNewItem(items, "image");
    expect(place).toEqual({ x: 224, y: 140 });
    expect(bandsCovered(items, place, "image")).toEqual([]);
  });

  it("cascades ten text cards, each clear of every earlier card's buttons", () => {
    const items: BoardItem[] = [];
    for (let count = 0; count < 10; count++) {
      const place = placeNewItem(items, "text");
      expect(bandsCovered(items, place, "text")).toEqual([]);
      items.push(at("text", place.x, place.y));
    }
    expect(new Set(items.map((item) => `${item.position.x},${item.position.y}`)).size).toBe(10);
    expect(items[1].position).toEqual({ x: 124, y: 140 });
  });

  it("ends on the cascade's last step when every step is taken", () => {
    const items = Array.from({ length: 41 }, (_, step) => at("text", 100 + step * 24, 100 + step * 40));
    expect(placeNewItem(items, "text")).toEqual({ x: 100 + 40 * 24, y: 100 + 40 * 40 });
  });

  it("keeps its usual place when the other items sit elsewhere", () => {
    expect(placeNewItem([at("text", 800, 600)], "text")).toEqual({ x: 100, y: 100 });
  });
});
