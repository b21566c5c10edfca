// Sync engines keep the losing side of a conflict beside the file, under a name of their own:
// Syncthing `todos.sync-conflict-20261217-031500-ABCDEF7.json`, Nextcloud
// `todos (conflicted copy 2026-12-17 031500).json`, Dropbox `todos (Jane's conflicted copy
// 2026-12-17).json`; the page's own merge keeps `todos.conflict-2026-12-16T14-40-00-000Z.json`.

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

function splitName(name: string): { stem: string; extension: string } {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? { stem: name.slice(0, dot), extension: name.slice(dot) } : { stem: name, extension: "" };
}

/** Whether `candidate` is a sync engine's (or the page's own) conflict copy of the file named `fileName`. */
export function isConflictCopyName(candidate: string, fileName: string): boolean {
  const { stem, extension } = splitName(fileName);
  const s = escape(stem);
  const e = escape(extension);
  const patterns = [
    `${s}\\.sync-conflict-\\d{8}-\\d{6}-[A-Z0-9]{7}${e}`,
    `${s} \\(conflicted copy \\d{4}-\\d{2}-\\d{2} \\d{6}\\)${e}`,
    `${s} \\([^()/]+ conflicted copy \\d{4}-\\d{2}-\\d{2}(?: \\(\\d+\\))?\\)${e}`,
    `${s}\\.conflict-\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2}-\\d{3}Z${e}`,
  ];
  return patterns.some((pattern) => new RegExp(`^${pattern}$`).test(candidate));
}

/** One record of a data file, keyed by its id (as `recordsOfArray` and `recordsOfObject` key them). */
type Keyed = readonly [id: string, value: unknown];

export interface CopyPlan {
  /** Records the main file takes from the copy: those only the copy has, and its newer versions. */
  take: Keyed[];
  /** What the copy still holds afterwards: the versions the main file does not take. */
  left: Keyed[];
}

/**
 * How a conflict copy merges into its file by record id. A record only the copy has comes back;
 * one both hold alike is already there; one they hold differently keeps the newer version where
 * `newer` can tell (a positive answer: the copy's), and the other version stays in the copy.
 */
export function planCopyMerge(
  main: readonly Keyed[],
  copy: readonly Keyed[],
  same: (a: unknown, b: unknown) => boolean,
  newer?: (mine: unknown, copied: unknown) => number,
): CopyPlan {
  const inMain = new Map(main);
  const take: Keyed[] = [];
  const left: Keyed[] = [];
  for (const [id, value] of copy) {
    if (!inMain.has(id)) {
      take.push([id, value]);
      continue;
    }
    const mine = inMain.get(id);
    if (same(mine, value)) continue;
    const order = newer?.(mine, value) ?? 0;
    if (order > 0) {
      take.push([id, value]);
      left.push([id, mine]);
    } else left.push([id, value]);
  }
  return { take, left };
}

/** `records` with each taken record in place of the one with its id, or added at the end. */
export function withTaken(records: readonly Keyed[], take: readonly Keyed[]): Keyed[] {
  const next = [...records];
  for (const [id, value] of take) {
    const at = next.findIndex(([existing]) => existing === id);
    if (at >= 0) next[at] = [id, value];
    else next.push([id, value]);
  }
  return next;
}
