// Shapes of the records the page reads from its data files. A data file may come from another
// program, an older version or a sync engine, so every record is checked where it is read: one
// that does not fit is left out of what the page shows, counted, and put back in place when the
// page writes the file again.

/** What kind of record a list holds, as named in the notice of unreadable records. */
export type RecordKind =
  "todoList" | "todoItem" | "todoSubItem" | "board" | "boardItem" | "tag" | "conversation" | "message";

/** How many records of each kind did not fit. */
export type Tally = Partial<Record<RecordKind, number>>;

/** What a shape reads a record that does not fit as. */
export const UNFIT: unique symbol = Symbol("unfit");
type Unfit = typeof UNFIT;

/**
 * A shape reads a stored value into what the page shows (nested lists without their unfit
 * records), and puts the unfit records of a stored value back into what the page made of it.
 */
export interface Shape {
  read(value: unknown, tally: Tally): unknown;
  /** `raw` as stored, `shown` as the page holds it now; gives what the file should hold. */
  restore?(raw: unknown, shown: unknown): unknown;
}

export const isUnfit = (value: unknown): value is Unfit => value === UNFIT;

export const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const check = (fits: (value: unknown) => boolean): Shape => ({
  read: (value) => (fits(value) ? value : UNFIT),
});

export const text = check((value) => typeof value === "string");
export const nonEmptyText = check((value) => typeof value === "string" && value !== "");
export const finiteNumber = check((value) => typeof value === "number" && Number.isFinite(value));
export const flag = check((value) => typeof value === "boolean");
export const oneOf = (...allowed: readonly unknown[]) => check((value) => allowed.includes(value));
export const satisfying = (fits: (value: unknown) => boolean) => check(fits);
/** An id as older files wrote it too: a non-empty text or a finite number. */
export const recordId = check(
  (value) =>
    (typeof value === "string" && value !== "") || (typeof value === "number" && Number.isFinite(value)),
);

interface Field {
  shape: Shape;
  optional: boolean;
}

/** A field that may be missing; when present it must fit. */
export const optional = (shape: Shape): Field => ({ shape, optional: true });

/**
 * An object with the given fields. Keys it does not declare are kept as they are; a declared
 * field that is missing (unless optional) or does not fit makes the whole record unfit.
 */
export function record(fields: Record<string, Shape | Field>): Shape {
  const declared = Object.entries(fields).map(
    ([key, field]) => [key, "shape" in field ? field : { shape: field, optional: false }] as const,
  );
  return {
    read(value, tally) {
      if (!isPlainObject(value)) return UNFIT;
      // Unfit records inside a record that is itself unfit are not counted: the outer one is.
      const inner: Tally = {};
      let copy: Record<string, unknown> | null = null;
      for (const [key, { shape, optional: mayLack }] of declared) {
        if (!Object.hasOwn(value, key)) {
          if (mayLack) continue;
          return UNFIT;
        }
        const read = shape.read(value[key], inner);
        if (isUnfit(read)) return UNFIT;
        if (read !== value[key]) (copy ??= { ...value })[key] = read;
      }
      addTally(tally, inner);
      return copy ?? value;
    },
    restore(raw, shown) {
      if (!isPlainObject(raw) || !isPlainObject(shown)) return shown;
      let copy: Record<string, unknown> | null = null;
      for (const [key, { shape }] of declared) {
        if (!shape.restore || !Object.hasOwn(raw, key) || !Object.hasOwn(shown, key)) continue;
        const restored = shape.restore(raw[key], shown[key]);
        if (restored !== shown[key]) (copy ??= { ...shown })[key] = restored;
      }
      return copy ?? shown;
    },
  };
}

export function addTally(into: Tally, from: Tally): void {
  for (const [kind, count] of Object.entries(from) as [RecordKind, number][])
    into[kind] = (into[kind] ?? 0) + count;
}

/** The key a list entry is matched by between the file and the page: its id, else its place. */
function keysOf(entries: readonly unknown[]): string[] {
  const seen = new Map<string, number>();
  return entries.map((entry, index) => {
    const id = isPlainObject(entry) ? entry.id : undefined;
    const base = typeof id === "string" || typeof id === "number" ? `id:${typeof id}:${id}` : `at:${index}`;
    const count = seen.get(base) ?? 0;
    seen.set(base, count + 1);
    return count === 0 ? base : `${base}#${count}`;
  });
}

/** One entry of a list or map of records; one that does not fit counts as one record of `kind`. */
function readEntry(kind: RecordKind, entry: Shape, item: unknown, tally: Tally): unknown {
  const read = entry.read(item, tally);
  if (isUnfit(read)) tally[kind] = (tally[kind] ?? 0) + 1;
  return read;
}

/**
 * A list of records of one kind. Entries that do not fit are left out and counted; when the page
 * writes the list again they go back in after the record that preceded them in the file (at the
 * start when none did, or when that one is gone, after the nearest earlier one that is still there).
 */
export function recordList(kind: RecordKind, entry: Shape): Shape {
  return {
    read(value, tally) {
      if (!Array.isArray(value)) return UNFIT;
      const shown: unknown[] = [];
      let changed = false;
      for (const item of value) {
        const read = readEntry(kind, entry, item, tally);
        if (read !== item) changed = true;
        if (!isUnfit(read)) shown.push(read);
      }
      return changed ? shown : value;
    },
    restore(raw, shown) {
      if (!Array.isArray(raw) || !Array.isArray(shown)) return shown;
      const fitting: unknown[] = [];
      const unfitAfter = new Map<number, unknown[]>(); // by the index in `fitting` they follow; -1 for the start
      for (const item of raw) {
        if (isUnfit(entry.read(item, {}))) {
          const after = fitting.length - 1;
          unfitAfter.set(after, [...(unfitAfter.get(after) ?? []), item]);
        } else fitting.push(item);
      }
      const rawByKey = new Map(keysOf(fitting).map((key, index) => [key, index]));
      const shownKeys = keysOf(shown);
      const result: unknown[] = [...(unfitAfter.get(-1) ?? [])];
      // Unfit entries whose preceding record is gone follow the nearest earlier one still shown.
      const placedAt = new Map<number, number>();
      shownKeys.forEach((key, index) => {
        const at = rawByKey.get(key);
        if (at !== undefined) placedAt.set(at, index);
      });
      const orphans = new Map<number, unknown[]>();
      let lastShown = -1;
      for (let at = 0; at < fitting.length; at++) {
        if (placedAt.has(at)) lastShown = placedAt.get(at) as number;
        const waiting = unfitAfter.get(at);
        if (waiting) orphans.set(lastShown, [...(orphans.get(lastShown) ?? []), ...waiting]);
      }
      result.push(...(orphans.get(-1) ?? []));
      shown.forEach((item, index) => {
        const at = rawByKey.get(shownKeys[index]);
        result.push(at !== undefined && entry.restore ? entry.restore(fitting[at], item) : item);
        result.push(...(orphans.get(index) ?? []));
      });
      return unfitAfter.size === 0 && result.every((item, index) => item === shown[index]) ? shown : result;
    },
  };
}

/** An object mapping keys to records of one kind (the conversations of the assistant). */
export function recordMap(kind: RecordKind, entry: Shape): Shape {
  return {
    read(value, tally) {
      if (!isPlainObject(value)) return UNFIT;
      const shown: Record<string, unknown> = {};
      let changed = false;
      for (const [key, item] of Object.entries(value)) {
        const read = readEntry(kind, entry, item, tally);
        if (read !== item) changed = true;
        if (!isUnfit(read)) shown[key] = read;
      }
      return changed ? shown : value;
    },
    restore(raw, shown) {
      if (!isPlainObject(raw) || !isPlainObject(shown)) return shown;
      const result: Record<string, unknown> = {};
      let changed = false;
      for (const [key, item] of Object.entries(shown)) {
        const before = raw[key];
        const restored =
          entry.restore && Object.hasOwn(raw, key) && !isUnfit(entry.read(before, {}))
            ? entry.restore(before, item)
            : item;
        if (restored !== item) changed = true;
        result[key] = restored;
      }
      // An unfit record stays under its key unless the page now keeps a record of its own there.
      for (const [key, item] of Object.entries(raw))
        if (!Object.hasOwn(result, key) && isUnfit(entry.read(item, {}))) {
          result[key] = item;
          changed = true;
        }
      return changed ? result : shown;
    },
  };
}

/** What a data file's records read as: the part the page shows, and how many did not fit. */
export interface ReadRecords<T = unknown> {
  /** The file's value without its unfit records, or null when the whole file is not of its shape. */
  shown: T | null;
  unreadable: Tally;
}

export function readRecords<T = unknown>(shape: Shape, value: unknown): ReadRecords<T> {
  const unreadable: Tally = {};
  const read = shape.read(value, unreadable);
  return { shown: isUnfit(read) ? null : (read as T), unreadable };
}

/** `shown` with the unfit records of `raw` put back in place. */
export const restoreRecords = (shape: Shape, raw: unknown, shown: unknown): unknown =>
  shape.restore ? shape.restore(raw, shown) : shown;
