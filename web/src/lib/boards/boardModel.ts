import { v4 as uuidv4 } from "uuid";
import type { BoardItem, Tag } from "@/lib/storage";

export type { BoardItem, VisionBoard } from "@/lib/storage";

export interface ItemSize {
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

export const PALETTE: readonly string[] = [
  "#ef4444",
  "#f97316",
  "#f59e0b",
  "#eab308",
  "#84cc16",
  "#22c55e",
  "#10b981",
  "#14b8a6",
  "#06b6d4",
  "#0ea5e9",
  "#3b82f6",
  "#6366f1",
  "#8b5cf6",
  "#a855f7",
  "#d946ef",
  "#ec4899",
  "#f43f5e",
  "#78716c",
  "#6b7280",
  "#111827",
];

export const DEFAULT_ACCENT = PALETTE[0];

/** A board's items; a board stored without an `items` array has none. */
export const boardItemsOf = (board: { items: BoardItem[] }): BoardItem[] =>
  Array.isArray(board.items) ? board.items : [];

export const DEFAULT_ITEM_SIZE: Record<BoardItem["type"], ItemSize> = {
  text: { width: 280, height: 180 },
  image: { width: 250, height: 150 },
};

export const SIZE_LIMITS = { minWidth: 120, maxWidth: 1400, minHeight: 90, maxHeight: 1400 } as const;

const NEW_POSITION: Record<BoardItem["type"], Point> = {
  text: { x: 100, y: 100 },
  image: { x: 200, y: 100 },
};

/** The palette, then the tags' colours, lower-cased, each at its first place only. */
export function colorOptions(tags: readonly Pick<Tag, "color">[]): string[] {
  const options: string[] = [];
  for (const color of [...PALETTE, ...tags.map((tag) => tag.color)]) {
    const lower = (color ?? "").toLowerCase();
    if (lower && !options.includes(lower)) options.push(lower);
  }
  return options;
}

export function effectiveColor(item: Pick<BoardItem, "accentColor">, options: readonly string[]): string {
  return item.accentColor ? item.accentColor.toLowerCase() : (options[0] ?? DEFAULT_ACCENT);
}

export function itemSize(item: Pick<BoardItem, "type" | "size">): ItemSize {
  return item.size ?? DEFAULT_ITEM_SIZE[item.type];
}

export function newBoardItem(
  type: BoardItem["type"],
  content: string,
  { accent = true, position = NEW_POSITION[type] }: { accent?: boolean; position?: Point } = {},
): BoardItem {
  const item: BoardItem = {
    id: uuidv4(),
    type,
    content,
    position: { ...position },
    size: { ...DEFAULT_ITEM_SIZE[type] },
  };
  if (accent) item.accentColor = DEFAULT_ACCENT;
  return item;
}

/** A generated picture the assistant pins: no accent colour, so it follows the board's default. */
export const assistantPictureItem = (dataUrl: string): BoardItem =>
  newBoardItem("image", dataUrl, { accent: false });

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The size after a resize step: the start size plus the pointer's travel, kept within the limits. */
export function resizedSize(start: ItemSize, travel: Point): ItemSize {
  return {
    width: clamp(start.width + travel.x, SIZE_LIMITS.minWidth, SIZE_LIMITS.maxWidth),
    height: clamp(start.height + travel.y, SIZE_LIMITS.minHeight, SIZE_LIMITS.maxHeight),
  };
}

/** With no filter every item shows; otherwise only those whose effective colour is listed. */
export function visibleItems(
  items: readonly BoardItem[],
  filter: readonly string[],
  options: readonly string[],
): BoardItem[] {
  if (filter.length === 0) return [...items];
  return items.filter((item) => filter.includes(effectiveColor(item, options)));
}

/** The media file-name prefix for a picture chosen from disk. */
export function mediaPrefixFromFileName(fileName: string): string {
  const stem = fileName.replace(/\.[^.]*$/, "");
  const prefix = stem
    .replace(/[^A-Za-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .toLowerCase();
  return prefix || "vision-board-image";
}

export function replaceItem(
  items: readonly BoardItem[],
  id: string,
  change: Partial<BoardItem>,
): BoardItem[] {
  return items.map((item) => (item.id === id ? { ...item, ...change } : item));
}

const NAME_LENGTH = 40;

/**
 * How the item is named to a screen reader and on its buttons: a text card by its first
 * non-blank line, a picture by its place among the board's pictures.
 */
export function itemName(item: BoardItem, items: readonly BoardItem[]): string {
  if (item.type === "image") {
    const pictures = items.filter((candidate) => candidate.type === "image");
    return `Picture ${pictures.indexOf(item) + 1}`;
  }
  const line =
    item.content
      .split("\n")
      .find((text) => text.trim() !== "")
      ?.trim() ?? "";
  if (line === "") return "Empty text card";
  const chars = [...line];
  const shown = chars.length > NAME_LENGTH ? `${chars.slice(0, NAME_LENGTH).join("")}…` : line;
  return `Text card "${shown}"`;
}

// A new item is moved off any item whose top band (where its buttons sit) it would cover.
const BUTTON_BAND = 36;
const CASCADE_STEP: Point = { x: 24, y: 40 };
const CASCADE_LIMIT = 40;

const overlaps = (a: Point, aSize: ItemSize, b: Point, bSize: ItemSize) =>
  a.x < b.x + bSize.width && b.x < a.x + aSize.width && a.y < b.y + bSize.height && b.y < a.y + aSize.height;

/**
 * Where a new item of `type` goes: its usual place, else the first step of a cascade down and
 * right from there that covers no other item's button band, else the cascade's last step.
 */
export function placeNewItem(items: readonly BoardItem[], type: BoardItem["type"]): Point {
  const start = NEW_POSITION[type];
  const size = DEFAULT_ITEM_SIZE[type];
  let candidate = start;
  for (let step = 0; step <= CASCADE_LIMIT; step++) {
    candidate = { x: start.x + step * CASCADE_STEP.x, y: start.y + step * CASCADE_STEP.y };
    const place = candidate;
    const blocked = items.some((item) =>
      overlaps(place, size, item.position, { width: itemSize(item).width, height: BUTTON_BAND }),
    );
    if (!blocked) return candidate;
  }
  return candidate;
}
