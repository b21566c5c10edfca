import { expect, it } from "vitest";
import { movedByKey, resizedByKey } from "./boardKeys";

it.each([
  { key: "ArrowRight", shift: false, from: { x: 100, y: 100 }, to: { x: 110, y: 100 } },
  { key: "ArrowLeft", shift: false, from: { x: 100, y: 100 }, to: { x: 90, y: 100 } },
  { key: "ArrowDown", shift: false, from: { x: 100, y: 100 }, to: { x: 100, y: 110 } },
  { key: "ArrowUp", shift: false, from: { x: 100, y: 100 }, to: { x: 100, y: 90 } },
  { key: "ArrowDown", shift: true, from: { x: 100, y: 100 }, to: { x: 100, y: 150 } },
  { key: "ArrowLeft", shift: true, from: { x: 100, y: 100 }, to: { x: 50, y: 100 } },
  // Never past the board's top or left edge.
  { key: "ArrowLeft", shift: true, from: { x: 30, y: 5 }, to: { x: 0, y: 5 } },
  { key: "ArrowUp", shift: false, from: { x: 30, y: 5 }, to: { x: 30, y: 0 } },
  // An item dragged past the edge comes back onto the board with the first key.
  { key: "ArrowRight", shift: false, from: { x: -40, y: -8 }, to: { x: 0, y: 0 } },
  { key: "Enter", shift: false, from: { x: 100, y: 100 }, to: null },
  { key: "a", shift: true, from: { x: 100, y: 100 }, to: null },
])("$key (Shift: $shift) moves $from to $to", ({ key, shift, from, to }) => {
  expect(movedByKey(from, key, shift)).toEqual(to);
});

it.each([
  { key: "ArrowRight", shift: false, from: { width: 280, height: 180 }, to: { width: 290, height: 180 } },
  { key: "ArrowLeft", shift: false, from: { width: 280, height: 180 }, to: { width: 270, height: 180 } },
  { key: "ArrowDown", shift: true, from: { width: 280, height: 180 }, to: { width: 280, height: 230 } },
  { key: "ArrowUp", shift: false, from: { width: 280, height: 180 }, to: { width: 280, height: 170 } },
  // The size limits hold.
  { key: "ArrowLeft", shift: true, from: { width: 130, height: 180 }, to: { width: 120, height: 180 } },
  { key: "ArrowUp", shift: true, from: { width: 280, height: 100 }, to: { width: 280, height: 90 } },
  { key: "ArrowRight", shift: true, from: { width: 1380, height: 180 }, to: { width: 1400, height: 180 } },
  { key: "ArrowDown", shift: false, from: { width: 280, height: 1400 }, to: { width: 280, height: 1400 } },
  { key: "Tab", shift: false, from: { width: 280, height: 180 }, to: null },
])("$key (Shift: $shift) on the handle resizes $from to $to", ({ key, shift, from, to }) => {
  expect(resizedByKey(from, key, shift)).toEqual(to);
});
