import { expect, it } from "vitest";
import { rowKeyAction, type KeyedRow } from "./rowKeys";

// 0 Pinned note · 1 Folder (open) · 2 Inner (closed) · 3 Note in Folder · 4 heading ·
// 5 Empty (open) · 6 its "Empty folder" line · 7 Root note
const rows: KeyedRow[] = [
  { navigable: true, parent: -1 },
  { navigable: true, expanded: true, parent: -1 },
  { navigable: true, expanded: false, parent: 1 },
  { navigable: true, parent: 1 },
  { navigable: false, parent: -1 },
  { navigable: true, expanded: true, parent: -1 },
  { navigable: false, parent: 5 },
  { navigable: true, parent: -1 },
];

it.each([
  { at: 0, key: "ArrowDown", action: { kind: "move", index: 1 } },
  { at: 3, key: "ArrowDown", action: { kind: "move", index: 5 } }, // over the heading
  { at: 5, key: "ArrowDown", action: { kind: "move", index: 7 } }, // over the notice
  { at: 7, key: "ArrowDown", action: { kind: "stay" } },
  { at: 0, key: "ArrowUp", action: { kind: "stay" } },
  { at: 7, key: "ArrowUp", action: { kind: "move", index: 5 } },
  { at: 3, key: "Home", action: { kind: "move", index: 0 } },
  { at: 0, key: "End", action: { kind: "move", index: 7 } },
  { at: 1, key: "ArrowRight", action: { kind: "move", index: 2 } }, // enters the open folder
  { at: 2, key: "ArrowRight", action: { kind: "toggle" } }, // opens the closed one
  { at: 5, key: "ArrowRight", action: { kind: "stay" } }, // an open folder with nothing to enter
  { at: 3, key: "ArrowRight", action: { kind: "stay" } }, // a note is no group
  { at: 1, key: "ArrowLeft", action: { kind: "toggle" } }, // closes the open folder
  { at: 2, key: "ArrowLeft", action: { kind: "move", index: 1 } }, // a closed folder goes up
  { at: 3, key: "ArrowLeft", action: { kind: "move", index: 1 } }, // a note goes to its folder
  { at: 7, key: "ArrowLeft", action: { kind: "stay" } }, // nothing above the top level
  { at: 0, key: "Enter", action: null }, // the controls' own key
  { at: 0, key: "a", action: null },
])("$key on row $at → $action", ({ at, key, action }) => {
  expect(rowKeyAction(rows, at, key)).toEqual(action);
});
