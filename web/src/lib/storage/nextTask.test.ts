import { describe, expect, it } from "vitest";
import { forEachInSlices, nextTask } from "./nextTask";

/** A clock that moves one millisecond each time it is read. */
function tickingClock() {
  let time = 0;
  return () => time++;
}

describe("work in slices", () => {
  it("runs until its budget is spent, then only after the page had a turn, in order", async () => {
    const seen: number[] = [];
    const items = Array.from({ length: 2_500 }, (_, index) => index);
    const done = forEachInSlices(
      items,
      (item, index) => {
        expect(item).toBe(index);
        seen.push(item);
      },
      { budgetMs: 10, now: tickingClock() },
    );
    // The clock is read every 32 items, a millisecond a read: ten reads fill the budget.
    expect(seen).toHaveLength(320);
    await Promise.resolve();
    expect(seen).toHaveLength(320);
    await done;
    expect(seen).toEqual(items);
  });

  it("takes no turn for work that fits its budget", async () => {
    const seen: number[] = [];
    const done = forEachInSlices(
      Array.from({ length: 500 }, (_, index) => index),
      (item) => seen.push(item),
      {
        budgetMs: 1_000,
        now: tickingClock(),
      },
    );
    expect(seen).toHaveLength(500);
    await done;
  });

  it("gives the turn after the microtasks already queued, to each waiter in order", async () => {
    const order: string[] = [];
    const first = nextTask().then(() => order.push("first task"));
    const second = nextTask().then(() => order.push("second task"));
    void Promise.resolve().then(() => order.push("microtask"));
    await Promise.all([first, second]);
    expect(order).toEqual(["microtask", "first task", "second task"]);
  });
});
