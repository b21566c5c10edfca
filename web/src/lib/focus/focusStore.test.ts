import { expect, it } from "vitest";
import { FocusStore } from "./focusStore";
import type { FocusTarget } from "./types";

const list = (listId: string): FocusTarget => ({ kind: "todo-list", listId });
const A = Symbol("a");
const B = Symbol("b");

type Step = ["publish", symbol, FocusTarget | null] | ["release", symbol];

it.each<[string, Step[], string | null, number]>([
  [
    "the newest publication wins",
    [
      ["publish", A, list("1")],
      ["publish", B, list("2")],
    ],
    "2",
    2,
  ],
  [
    "an owner's release takes away only its own",
    [
      ["publish", A, list("1")],
      ["publish", B, list("2")],
      ["release", A],
    ],
    "2",
    2,
  ],
  [
    "the owner's release takes it away",
    [
      ["publish", A, list("1")],
      ["release", A],
    ],
    null,
    2,
  ],
  [
    "publishing the same target again tells no one",
    [
      ["publish", A, list("1")],
      ["publish", A, null],
      ["publish", A, null],
    ],
    null,
    2,
  ],
])("%s", (_name, steps, shown, told) => {
  const store = new FocusStore();
  let heard = 0;
  store.subscribe(() => heard++);
  const same = new Map<string, FocusTarget>();
  for (const step of steps) {
    if (step[0] === "release") store.release(step[1]);
    else {
      const target = step[2] && (same.get(JSON.stringify(step[2])) ?? step[2]);
      if (target) same.set(JSON.stringify(target), target);
      store.publish(step[1], target);
    }
  }
  const target = store.focusIn("todos").target;
  expect(target?.kind === "todo-list" ? target.listId : null).toBe(shown);
  expect(heard).toBe(told);
});

it("gives the same focus object while neither the section nor the publication changes", () => {
  const store = new FocusStore();
  store.publish(A, list("1"));
  const first = store.focusIn("todos");
  expect(store.focusIn("todos")).toBe(first);
  expect(store.focusIn("notes")).toEqual({ section: "notes", target: null });
  store.publish(A, list("2"));
  expect(store.focusIn("notes")).not.toBe(first);
});
