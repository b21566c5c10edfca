/**
 * `next`, or `current` when both are empty. The storage's lists are read anew on every change
 * of the root or the side files, and an empty list that comes back as a new empty array would
 * draw every reader of the storage again for nothing (at start-up, just before the first paint).
 */
export function keepEmpty<T extends readonly unknown[] | Readonly<Record<string, unknown>>>(
  current: T,
  next: T,
): T {
  return isEmpty(current) && isEmpty(next) ? current : next;
}

function isEmpty(value: readonly unknown[] | Readonly<Record<string, unknown>>): boolean {
  return Array.isArray(value) ? value.length === 0 : Object.keys(value).length === 0;
}
