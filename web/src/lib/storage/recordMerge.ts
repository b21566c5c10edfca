/** One record of a page file, keyed by its id. */
export type KeyedRecord = readonly [id: string, value: unknown];

export interface RecordMerge {
  /** The merged records, in this side's order with the other side's additions placed beside their neighbours. */
  records: KeyedRecord[];
  /** The other side's version of every record both sides changed differently. */
  conflicts: KeyedRecord[];
}

function canonical(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(canonical);
  if (value && typeof value === "object") {
    const sorted: Record<string, unknown> = {};
    for (const key of Object.keys(value).sort())
      sorted[key] = canonical((value as Record<string, unknown>)[key]);
    return sorted;
  }
  return value;
}

/** Equal as JSON, whatever order their keys were written in. */
export function sameJSON(a: unknown, b: unknown): boolean {
  return a === b || JSON.stringify(canonical(a)) === JSON.stringify(canonical(b));
}

const lookup = (records: readonly KeyedRecord[]) => new Map(records.map(([id, value]) => [id, value]));

/**
 * Three-way merge of two sides that both started from `base`: each side's
 * additions, changes and removals are kept; where both changed one record
 * differently this side's version wins and the other's is handed back as a
 * conflict. Without a base (never read) every record counts as added.
 */
export function mergeRecords(
  base: readonly KeyedRecord[],
  ours: readonly KeyedRecord[],
  theirs: readonly KeyedRecord[],
): RecordMerge {
  const before = lookup(base);
  const mine = lookup(ours);
  const other = lookup(theirs);
  const kept = new Map<string, unknown>();
  const conflicts: KeyedRecord[] = [];
  for (const id of new Set([...mine.keys(), ...other.keys(), ...before.keys()])) {
    const oursChanged = !sameJSON(mine.get(id), before.get(id)) || mine.has(id) !== before.has(id);
    const theirsChanged = !sameJSON(other.get(id), before.get(id)) || other.has(id) !== before.has(id);
    const winner = oursChanged || !theirsChanged ? mine : other;
    if (winner.has(id)) kept.set(id, winner.get(id));
    const bothChanged = oursChanged && theirsChanged;
    if (bothChanged && other.has(id) && !(mine.has(id) && sameJSON(mine.get(id), other.get(id))))
      conflicts.push([id, other.get(id)]);
  }
  return { records: placeInOrder(ours, theirs, kept), conflicts };
}

/** This side's order, with each record only the other side has placed after its nearest preceding neighbour there. */
function placeInOrder(
  ours: readonly KeyedRecord[],
  theirs: readonly KeyedRecord[],
  kept: Map<string, unknown>,
): KeyedRecord[] {
  const order = ours.map(([id]) => id).filter((id) => kept.has(id));
  const placed = new Set(order);
  let previous: string | null = null;
  for (const [id] of theirs) {
    if (!kept.has(id)) continue;
    if (!placed.has(id)) {
      const at = previous === null ? 0 : order.indexOf(previous) + 1;
      order.splice(at, 0, id);
      placed.add(id);
    }
    previous = id;
  }
  return order.map((id) => [id, kept.get(id)] as const);
}

/** Records of an array whose entries carry an `id`; an entry without one is keyed by its own content. */
export function recordsOfArray(value: unknown): KeyedRecord[] {
  if (!Array.isArray(value)) return [];
  const seen = new Map<string, number>();
  return value.map((entry) => {
    const raw = entry && typeof entry === "object" ? (entry as { id?: unknown }).id : undefined;
    const id =
      typeof raw === "string" || typeof raw === "number"
        ? `id:${raw}`
        : `json:${JSON.stringify(canonical(entry))}`;
    // A repeated id keeps both entries apart instead of one swallowing the other.
    const count = seen.get(id) ?? 0;
    seen.set(id, count + 1);
    return [count === 0 ? id : `${id}#${count}`, entry] as const;
  });
}

export function recordsOfObject(value: unknown): KeyedRecord[] {
  if (!value || typeof value !== "object" || Array.isArray(value)) return [];
  return Object.entries(value);
}
