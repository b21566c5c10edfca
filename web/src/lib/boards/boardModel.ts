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
  { accent = true }: { accent?: boolean } = {},
): BoardItem {
  const item: BoardItem = {
    id: uuidv4(),
    type,
    content,
    position: { ...NEW_POSITION[type] },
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
