import { v4 as uuidv4 } from "uuid";
import { isConflictCopyName, planCopyMerge, withTaken } from "./conflictCopies";
import {
  fileLabel,
  LIST_FILE,
  newerConversation,
  SHARED_FILES,
  type ConflictCopy,
  type DataFileStore,
  type SharedFile,
  viewOf,
} from "./dataFileShapes";
import { directoryStore } from "./directoryStore";
import { sameJSON } from "./recordMerge";
import { readRecords } from "./recordShapes";
import { rootKey, type StorageRoot } from "./types";

/** What the copy merge needs of the sidecar files. */
export interface CopyMergeHost {
  /** The store that shows `file` of `root`, when one is attached and its saves are not held back. */
  storeOf(root: StorageRoot, file: SharedFile): DataFileStore | undefined;
  /** Writes `value` to `file` of `root` through the merging writer. */
  write(root: StorageRoot, file: SharedFile, value: unknown): Promise<void>;
  /** The copies to show changed. */
  changed(): void;
}

/**
 * Merges the conflict copies that sync engines (and the page itself) leave beside the data
 * files into those files, and keeps the list of copies that hold versions it could not merge.
 */
export class ConflictCopyMerger {
  /** Per root: the conflict copies that still hold versions their file lacks, by the copy's path. */
  private readonly copies = new Map<string, Map<string, ConflictCopy>>();
  private readonly dismissed = new Set<string>();

  constructor(private readonly host: CopyMergeHost) {}

  /** Conflict copies the page could not merge on its own, but those the user dismissed. */
  list(root: StorageRoot | null): ConflictCopy[] {
    if (!root) return [];
    const key = rootKey(root);
    return [...(this.copies.get(key)?.values() ?? [])].filter(
      (copy) => !this.dismissed.has(`${key}|${copy.copy}`),
    );
  }

  /** Stops showing a conflict copy while the page runs; the copy stays as it is. */
  dismiss(root: StorageRoot, copy: string): void {
    this.dismissed.add(`${rootKey(root)}|${copy}`);
    this.host.changed();
  }

  private setCopy(root: StorageRoot, copy: string, entry: ConflictCopy | null): void {
    const key = rootKey(root);
    const known = this.copies.get(key) ?? new Map<string, ConflictCopy>();
    const before = known.get(copy);
    if (entry) known.set(copy, entry);
    else known.delete(copy);
    this.copies.set(key, known);
    if (!sameJSON(before, entry ?? undefined)) this.host.changed();
  }

  /** Merges every conflict copy of one data file whose store is attached. */
  async reconcile(root: StorageRoot, file: SharedFile): Promise<void> {
    const spec = SHARED_FILES[file];
    if (!this.host.storeOf(root, file)) return;
    const folder = spec.segments.slice(0, -1);
    const name = spec.segments[spec.segments.length - 1];
    let names: string[];
    try {
      names = await directoryStore.listDirectoryEntries(root, folder);
    } catch (error) {
      console.warn(`Could not look for conflict copies of ${fileLabel(spec.segments)}`, error);
      return;
    }
    const candidates = names.filter((entry) => isConflictCopyName(entry, name));
    // A copy removed from the folder meanwhile is no longer shown.
    for (const known of this.copies.get(rootKey(root))?.values() ?? [])
      if (known.file === file && !candidates.some((entry) => fileLabel([...folder, entry]) === known.copy))
        this.setCopy(root, known.copy, null);
    for (const candidate of candidates) {
      try {
        await this.reconcileCopy(root, file, [...folder, candidate]);
      } catch (error) {
        console.error(`Failed to merge ${fileLabel([...folder, candidate])}`, error);
      }
    }
  }

  /**
   * Takes into the file every record of a conflict copy that it lacks (and newer versions, where
   * a record tells its time), through the store that shows it; the copy keeps what the file did
   * not take, and goes only once the file holds every record it held.
   */
  private async reconcileCopy(root: StorageRoot, file: SharedFile, copySegments: string[]): Promise<void> {
    const spec = SHARED_FILES[file];
    const { shape } = spec;
    const label = fileLabel(copySegments);
    const copied = await directoryStore.readJSON(root, copySegments);
    if (copied === null || !shape.holds?.(copied)) return;
    const read = async () => {
      const { value } = await directoryStore.readDataJSON(root, spec.segments);
      if (value !== null && !shape.holds?.(value)) return null;
      return shape.records(value === null ? shape.build([]) : viewOf(spec, value));
    };
    const main = await read();
    if (!main) return;
    const copyRecords = shape.records(viewOf(spec, copied));
    const plan = planCopyMerge(
      main,
      copyRecords,
      sameJSON,
      file === "aiConversations" ? newerConversation : undefined,
    );
    if (plan.take.length > 0) {
      const store = this.host.storeOf(root, file);
      if (!store) return;
      const take = (current: unknown) => {
        const next = shape.build(withTaken(shape.records(current), plan.take));
        return sameJSON(next, current) ? current : next;
      };
      await this.host.write(root, file, take(store.current()));
      store.adopt(take);
    }
    // Only what the file now holds leaves the copy.
    const now = new Map(await read());
    const remaining = [...plan.left, ...plan.take.filter(([id, value]) => !sameJSON(now.get(id), value))];
    // Records of the copy that are not of their shape exist nowhere else: the copy stays as it is.
    const unreadable = Object.keys(readRecords(spec.records, copied).unreadable).length > 0;
    if (unreadable) {
      this.setCopy(root, label, remaining.length === 0 ? null : this.entryOf(file, label, remaining.length));
      return;
    }
    if (remaining.length === 0) {
      await directoryStore.deleteEntry(root, copySegments);
      this.setCopy(root, label, null);
      return;
    }
    const rest = shape.build(remaining);
    if (!sameJSON(rest, copied)) await directoryStore.writeJSON(root, copySegments, rest);
    this.setCopy(root, label, this.entryOf(file, label, remaining.length));
  }

  private entryOf(file: SharedFile, copy: string, differing: number): ConflictCopy {
    const spec = SHARED_FILES[file];
    return { file, group: spec.group, main: fileLabel(spec.segments), copy, differing };
  }

  /**
   * The user's merge of a conflict copy the page could not merge alone: each version the file
   * lacks joins the list as a record of its own (a new id), so both stay, and the copy goes.
   */
  async merge(root: StorageRoot, copy: string): Promise<void> {
    const entry = this.copies.get(rootKey(root))?.get(copy);
    if (!entry || entry.file === "aiConversations") return;
    const spec = SHARED_FILES[entry.file];
    const store = this.host.storeOf(root, entry.file);
    if (!store) throw new Error(`${entry.main} is not loaded, so ${copy} was left as it is.`);
    const copySegments = copy.split("/");
    const copied = await directoryStore.readJSON(root, copySegments);
    if (copied === null || !LIST_FILE.holds?.(copied)) return this.setCopy(root, copy, null);
    const current = LIST_FILE.records(store.current());
    const { left } = planCopyMerge(current, LIST_FILE.records(viewOf(spec, copied)), sameJSON);
    const added = left.map(([, value]) => {
      const record = value && typeof value === "object" ? { ...(value as object), id: uuidv4() } : value;
      return [`id:${(record as { id?: string }).id ?? uuidv4()}`, record] as const;
    });
    const take = (records: unknown) => {
      const next = LIST_FILE.build(withTaken(LIST_FILE.records(records), added));
      return sameJSON(next, records) ? records : next;
    };
    await this.host.write(root, entry.file, take(store.current()));
    store.adopt(take);
    const { value } = await directoryStore.readDataJSON(root, spec.segments);
    const held: unknown[] = Array.isArray(value) ? value : [];
    if (added.every(([, record]) => held.some((kept) => sameJSON(kept, record)))) {
      await directoryStore.deleteEntry(root, copySegments);
      this.setCopy(root, copy, null);
    }
  }
}
