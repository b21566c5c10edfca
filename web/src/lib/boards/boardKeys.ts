import { resizedSize, type ItemSize, type Point } from "./boardModel";

/** One arrow press moves or resizes by this much; with Shift by the larger step. */
export const KEY_STEP = 10;
export const KEY_STEP_LARGE = 50;

const DIRECTIONS: Record<string, Point> = {
  ArrowLeft: { x: -1, y: 0 },
  ArrowRight: { x: 1, y: 0 },
  ArrowUp: { x: 0, y: -1 },
  ArrowDown: { x: 0, y: 1 },
};

const travelOf = (key: string, shift: boolean): Point | null => {
  const direction = DIRECTIONS[key];
  if (!direction) return null;
  const step = shift ? KEY_STEP_LARGE : KEY_STEP;
  return { x: direction.x * step, y: direction.y * step };
};

/**
 * Where an arrow key moves an item; null for any other key. The board scrolls right and
 * down only, so a key never takes an item past its top or left edge.
 */
export function movedByKey(position: Point, key: string, shift: boolean): Point | null {
  const travel = travelOf(key, shift);
  if (!travel) return null;
  return { x: Math.max(0, position.x + travel.x), y: Math.max(0, position.y + travel.y) };
}

/** The size after an arrow key on the resize handle: Right and Down grow, Left and Up shrink. */
export function resizedByKey(size: ItemSize, key: string, shift: boolean): ItemSize | null {
  const travel = travelOf(key, shift);
  if (!travel) return null;
  return resizedSize(size, travel);
}
