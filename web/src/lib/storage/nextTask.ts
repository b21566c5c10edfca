/**
 * Long work over thousands of notes runs in slices of a few tens of milliseconds, with the
 * page's other tasks (input, drawing, timers) let in between, so no slice holds the page long.
 */

/** Resolves in a later task of the page, once the input, drawing and timers waiting have run. */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** How long one slice may run before the page gets a turn. */
export const SLICE_BUDGET_MS = 25;
// The clock is read once per this many items: reading it costs more than a cheap item.
const ITEMS_PER_CLOCK_READ = 32;

/**
 * Runs `work` over `items` in order. Once a slice has run `budgetMs`, the page gets a turn
 * before the next item; work that fits one slice finishes before this returns its promise.
 */
export async function forEachInSlices<T>(
  items: readonly T[],
  work: (item: T, index: number) => void,
  { budgetMs = SLICE_BUDGET_MS, now = () => performance.now() }: { budgetMs?: number; now?: () => number } = {},
): Promise<void> {
  let sliceStart = now();
  for (let index = 0; index < items.length; index++) {
    if (index > 0 && index % ITEMS_PER_CLOCK_READ === 0 && now() - sliceStart >= budgetMs) {
      await nextTask();
      sliceStart = now();
    }
    work(items[index], index);
  }
}
