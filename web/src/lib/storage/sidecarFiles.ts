import { v4 as uuidv4 } from "uuid";
import { isConflictCopyName, planCopyMerge, withTaken } from "./conflictCopies";
import { directoryStore } from "./directoryStore";
import { errorText, isDataFileChangedError } from "./errors";
import { LatestWinsWriter } from "./latestWinsWriter";
import type { Tag, VisionBoard } from "./noteTypes";
import { mergeRecords, recordsOfArray, recordsOfObject, sameJSON, type KeyedRecord } from "./recordMerge";
import { rootKey, type StorageRoot } from "./types";

// Places of the page's own files below a storage root.
export const FILES = {
  viewState: [".plumea", "workspace.json"],
  todos: [".plumea", "todos.json"],
  visionBoards: [".plumea", "vision-boards.json"],
  aiConversations: [".plumea", "ai-conversations.json"],
  importMarker: [".plumea", "notes-migrated.json"],
  media: [".plumea", "media"],
  tags: ["data", "notes", "tags.json"],
  legacyTodos: ["data", "todos", "todos.json"],
  legacyVisionBoards: ["data", "vision-boards", "vision-boards.json"],
  legacyMedia: ["data", "media"],
  legacyBundle: ["data", "notes-bundle.json"],
  legacyNotes: ["data", "notes", "notes.json"],
} as const;

export const PREPARED_FOLDERS: readonly (readonly string[])[] = [
  ["data"],
  ["data", "notes"],
  ["data", "settings"],
  [".plumea"],
  [".plumea", "backups"],
  [".plumea", "media"],
];

export interface NotesBundle {
  tags: Tag[];
  visionBoards: VisionBoard[];
}

/** The tag list and boards as loaded. */
export interface LoadedNotesBundle extends NotesBundle {
  /** Entries of the tag list that are not tag records: they stay in the file and are not shown. */
  otherTagEntries: number;
}

/** A tag record as the page uses it: an id, a name and a colour, all texts. */
export function isTagRecord(value: unknown): value is Tag {
  if (!value || typeof value !== "object" || Array.isArray(value)) return false;
  const { id, name, color } = value as Record<string, unknown>;
  return typeof id === "string" && typeof name === "string" && typeof color === "string";
}

/** A file that parses but holds something other than the list it should: read, but not usable. */
export class NotAListError extends Error {
  constructor(file: string) {
    super(`${file} holds JSON that is not a list`);
    this.name = "NotAListError";
  }
}

export interface StoredConversation {
  updatedAt: number;
  messages: unknown[];
}

export type ConversationMap = Record<string, StoredConversation>;

export interface ConversationEnvelope {
  version: 1;
  conversations: ConversationMap;
}

export interface ImageSaveOptions {
  fileNamePrefix?: string;
  mimeType?: string;
}

/** A file that exists but could not be read: the page does not save over it. */
export interface BlockedFile {
  /** Which save is held back: "notes-bundle" (tags and boards) or "todos". */
  group: BlockGroup;
  /** Root-relative path of the file that could not be read. */
  file: string;
  reason: string;
}

export type BlockGroup = "notes-bundle" | "todos";

// A sync that keeps replacing the file while it is written: give up loudly after this many merges.
const MERGE_ROUNDS = 5;
const KEPT_CHANGING = "It kept changing outside Plumea while it was saved, so this save did not finish.";

const MAX_CONVERSATIONS = 100;
const MAX_MESSAGES = 200;

export function pruneConversations(map: ConversationMap): ConversationEnvelope {
  const kept = Object.entries(map)
    .filter(([, conversation]) => Array.isArray(conversation.messages) && conversation.messages.length > 0)
    .sort(([, a], [, b]) => b.updatedAt - a.updatedAt)
    .slice(0, MAX_CONVERSATIONS);
  const conversations: ConversationMap = {};
  for (const [key, conversation] of kept) {
    conversations[key] = {
      updatedAt: conversation.updatedAt,
      messages: conversation.messages.slice(-MAX_MESSAGES),
    };
  }
  return { version: 1, conversations };
}

const IMAGE_EXTENSIONS: Record<string, string> = {
  "image/jpeg": "jpg",
  "image/png": "png",
  "image/webp": "webp",
  "image/gif": "gif",
};

export function generatedImageName(prefix: string | undefined, mimeType: string, now: number): string {
  const cleaned =
    (prefix ?? "ai-image")
      .toLowerCase()
      .trim()
      .replace(/[^a-z0-9]+/g, "-")
      .replace(/^-+|-+$/g, "") || "image";
  return `${cleaned}-${now}.${IMAGE_EXTENSIONS[mimeType] ?? "png"}`;
}

export interface RelocationSummary {
  todos: boolean;
  visionBoards: boolean;
  mediaFiles: number;
}

async function relocateJSON(
  root: StorageRoot,
  from: readonly string[],
  to: readonly string[],
): Promise<boolean> {
  if ((await directoryStore.readJSON(root, to)) !== null) return false;
  const old = await directoryStore.readJSON(root, from);
  if (old === null) return false;
  await directoryStore.writeJSON(root, to, old);
  return true;
}

async function relocateMedia(root: StorageRoot): Promise<number> {
  const old = await directoryStore.listDirectoryEntries(root, FILES.legacyMedia);
  if (old.length === 0) return 0;
  const present = new Set(await directoryStore.listDirectoryEntries(root, FILES.media));
  let copied = 0;
  for (const name of old) {
    if (present.has(name)) continue;
    const blob = await directoryStore.readBlob(root, [...FILES.legacyMedia, name]).catch(() => null);
    if (!blob) continue;
    await directoryStore.writeBlob(root, [...FILES.media, name], blob);
    copied++;
  }
  return copied;
}

/** Creates the page's folders, then copies files of older versions into place (never removing them). */
export async function prepareRoot(root: StorageRoot): Promise<RelocationSummary | null> {
  for (const folder of PREPARED_FOLDERS) await directoryStore.ensurePath(root, folder);
  const summary: RelocationSummary = { todos: false, visionBoards: false, mediaFiles: 0 };
  try {
    summary.todos = await relocateJSON(root, FILES.legacyTodos, FILES.todos);
    summary.visionBoards = await relocateJSON(root, FILES.legacyVisionBoards, FILES.visionBoards);
    summary.mediaFiles = await relocateMedia(root);
  } catch (error) {
    console.error("Failed to relocate Plumea files into .plumea", error);
  }
  if (summary.todos || summary.visionBoards || summary.mediaFiles > 0) {
    console.info("Moved Plumea files into .plumea", summary);
    return summary;
  }
  return null;
}

type Outcome<T> = { ok: true; value: T | null } | { ok: false; error: unknown };

async function attempt<T>(work: Promise<T | null>): Promise<Outcome<T>> {
  try {
    return { ok: true, value: await work };
  } catch (error) {
    return { ok: false, error };
  }
}

const fileLabel = (segments: readonly string[]) => segments.join("/");

export function blockedReason(file: string, error: unknown): string {
  return `Plumea could not read ${file}, so it will not save over it until the file can be read again (${errorText(error)}).`;
}

/** How a page file splits into records by id and is put together again. */
interface FileShape {
  records(value: unknown): KeyedRecord[];
  build(records: readonly KeyedRecord[]): unknown;
  /** Whether a parsed file has this shape at all; one that has not is never merged into. */
  holds?(value: unknown): boolean;
}

const LIST_FILE: FileShape = {
  records: recordsOfArray,
  build: (records) => records.map(([, value]) => value),
  holds: Array.isArray,
};

/** An outcome whose file parsed but is not a list counts as a failure to read it. */
function asList<T>(outcome: Outcome<T>, file: readonly string[]): Outcome<T> {
  if (outcome.ok && outcome.value !== null && !Array.isArray(outcome.value))
    return { ok: false, error: new NotAListError(fileLabel(file)) };
  return outcome;
}

const CONVERSATION_FILE: FileShape = {
  records: (value) => recordsOfObject((value as Partial<ConversationEnvelope> | null)?.conversations),
  build: (records) => pruneConversations(Object.fromEntries(records) as ConversationMap),
  holds: (value) => {
    const conversations = (value as { conversations?: unknown } | null)?.conversations;
    return typeof conversations === "object" && conversations !== null && !Array.isArray(conversations);
  },
};

// The open folders are a set of labels: each one is a record of its own.
const VIEW_STATE_FILE: FileShape = {
  records: (value) => folderLabels(value).map((label) => [label, true] as const),
  build: (records) => viewStateOf(records.map(([label]) => label)),
};

/** The page's data files that another device may change while the page shows them. */
export type SharedFile = "tags" | "visionBoards" | "todos" | "aiConversations";

interface SharedFileSpec {
  segments: readonly string[];
  shape: FileShape;
  group?: BlockGroup;
  /** The file's content as its store holds it. */
  view(value: unknown): unknown;
}

const asStored = (value: unknown) => value;

const SHARED_FILES: Record<SharedFile, SharedFileSpec> = {
  // Entries that are not tags stay out of the store (and of the base), so merges keep them as the file's.
  tags: {
    segments: FILES.tags,
    shape: LIST_FILE,
    group: "notes-bundle",
    view: (value) => (value as unknown[]).filter(isTagRecord),
  },
  visionBoards: { segments: FILES.visionBoards, shape: LIST_FILE, group: "notes-bundle", view: asStored },
  todos: { segments: FILES.todos, shape: LIST_FILE, group: "todos", view: asStored },
  aiConversations: { segments: FILES.aiConversations, shape: CONVERSATION_FILE, view: asStored },
};

const sharedSpecOf = (segments: readonly string[]): SharedFileSpec | undefined =>
  Object.values(SHARED_FILES).find((spec) => fileLabel(spec.segments) === fileLabel(segments));

/**
 * A page store that shows one data file's records: the other side's changes, found by a
 * write's merge or by reading the file again, are merged into what it holds now.
 */
export interface DataFileStore {
  /** The records the store holds now (as last drawn; used to keep a conflicting version aside). */
  current(): unknown;
  /**
   * Takes the other side's changes: `merge` turns what the store holds when it applies them into
   * the merged records, and gives back the same value when nothing changes.
   */
  adopt(merge: (current: unknown) => unknown): void;
}

/** What the other side changed from `before` to `after`, applied to whatever a store holds. */
function otherSideChanges(shape: FileShape, before: unknown, after: unknown): (current: unknown) => unknown {
  return (current) => {
    const merged = shape.build(
      mergeRecords(shape.records(before), shape.records(current), shape.records(after)).records,
    );
    return sameJSON(merged, current) ? current : merged;
  };
}

/** A conflict copy of a data file that still holds versions the file does not have. */
export interface ConflictCopy {
  file: SharedFile;
  group?: BlockGroup;
  /** Root-relative path of the data file. */
  main: string;
  /** Root-relative path of the copy. */
  copy: string;
  /** How many records of the copy differ from the file's. */
  differing: number;
}

/** Of two versions of one conversation, the later updated one is the newer. */
function newerConversation(mine: unknown, copied: unknown): number {
  const time = (value: unknown) => Number((value as { updatedAt?: unknown } | null)?.updatedAt) || 0;
  return time(copied) - time(mine);
}

/** The name of the copy kept beside `todos.json`, e.g. `todos.conflict-2026-12-16T14-40-00-000Z.json`. */
export function conflictCopyName(name: string, now: Date): string {
  const stamp = now.toISOString().replace(/[:.]/g, "-");
  const dot = name.lastIndexOf(".");
  return dot > 0 ? `${name.slice(0, dot)}.conflict-${stamp}${name.slice(dot)}` : `${name}.conflict-${stamp}`;
}

const snapshot = (value: unknown): unknown =>
  value === undefined ? undefined : JSON.parse(JSON.stringify(value));

/**
 * The page's sidecar files for any root: reads with their fallbacks, writes
 * one at a time per file with the latest state winning, and the guard that
 * keeps an unreadable tags, boards or to-do file from being overwritten.
 *
 * Another device (a sync engine) may replace a file between two writes, so
 * every write first reads the file again. When it is no longer what this side
 * last read or wrote, the two are merged by record id against the state this
 * side last wrote: the other side's additions, changes and removals stay, this
 * side's are applied on top, and where both changed one record the other's
 * version goes into a conflict copy beside the file.
 */
export class SidecarFiles {
  private readonly writer = new LatestWinsWriter();
  private readonly blocks = new Map<string, Map<BlockGroup, BlockedFile>>();
  private readonly listeners = new Set<() => void>();
  /** Per file: the state this side last read from it or wrote to it, the base of the next merge. */
  private readonly bases = new Map<string, unknown>();
  /** Per file: the store that shows it, told of the other side's changes. */
  private readonly stores = new Map<string, DataFileStore>();
  private readonly refreshing = new Map<string, Promise<void>>();
  /** Per root: the conflict copies that still hold versions their file lacks, by the copy's path. */
  private readonly copies = new Map<string, Map<string, ConflictCopy>>();
  private readonly dismissed = new Set<string>();

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  blockedFiles(root: StorageRoot | null): BlockedFile[] {
    return root ? [...(this.blocks.get(rootKey(root))?.values() ?? [])] : [];
  }

  /** Conflict copies the page could not merge on its own, but those the user dismissed. */
  conflictCopies(root: StorageRoot | null): ConflictCopy[] {
    if (!root) return [];
    const key = rootKey(root);
    return [...(this.copies.get(key)?.values() ?? [])].filter(
      (copy) => !this.dismissed.has(`${key}|${copy.copy}`),
    );
  }

  /** Stops showing a conflict copy while the page runs; the copy stays as it is. */
  dismissConflictCopy(root: StorageRoot, copy: string): void {
    this.dismissed.add(`${rootKey(root)}|${copy}`);
    this.listeners.forEach((listener) => listener());
  }

  private setCopy(root: StorageRoot, copy: string, entry: ConflictCopy | null): void {
    const key = rootKey(root);
    const known = this.copies.get(key) ?? new Map<string, ConflictCopy>();
    const before = known.get(copy);
    if (entry) known.set(copy, entry);
    else known.delete(copy);
    this.copies.set(key, known);
    if (!sameJSON(before, entry ?? undefined)) this.listeners.forEach((listener) => listener());
  }

  private setBlock(root: StorageRoot, group: BlockGroup, block: BlockedFile | null): void {
    const key = rootKey(root);
    const groups = this.blocks.get(key) ?? new Map<BlockGroup, BlockedFile>();
    const had = groups.has(group);
    if (block) groups.set(group, block);
    else groups.delete(group);
    this.blocks.set(key, groups);
    if (had || block) this.listeners.forEach((listener) => listener());
  }

  private ensureNotBlocked(root: StorageRoot, group: BlockGroup): void {
    const block = this.blocks.get(rootKey(root))?.get(group);
    if (block) throw new Error(block.reason);
  }

  private fileKey(root: StorageRoot, segments: readonly string[]): string {
    return `${rootKey(root)}|${fileLabel(segments)}`;
  }

  /** Remembers what a read found, as the base the next write of that file merges against. */
  private remember(root: StorageRoot, segments: readonly string[], value: unknown): void {
    const key = this.fileKey(root, segments);
    if (value === null || value === undefined) this.bases.delete(key);
    else this.bases.set(key, snapshot(value));
  }

  private write(
    root: StorageRoot,
    segments: readonly string[],
    value: unknown,
    shape: FileShape,
    group?: BlockGroup,
  ): Promise<void> {
    const key = this.fileKey(root, segments);
    const ours = snapshot(value);
    return this.writer.write(key, async () => {
      let written: unknown;
      for (let round = 1; ; round++) {
        try {
          written = await this.mergeAndWrite(root, segments, key, ours, shape, group);
          break;
        } catch (error) {
          if (!isDataFileChangedError(error)) throw error;
          if (round >= MERGE_ROUNDS) throw new Error(`${errorText(error)} ${KEPT_CHANGING}`);
        }
      }
      const store = this.stores.get(key);
      const spec = sharedSpecOf(segments);
      const after = spec?.view(written);
      // A newer write that waits carries this side's newer state, and merges and tells again.
      if (store && spec && !sameJSON(after, ours) && !this.writer.hasWaiting(key)) {
        this.bases.set(key, after);
        store.adopt(otherSideChanges(shape, ours, after));
        return;
      }
      // This side's own state is the base: what the merge took from the other side stays theirs.
      this.bases.set(key, ours);
    });
  }

  /**
   * Lets `store` follow the data file `file` of `root`: what another device changed in it reaches
   * the store after a write's merge and whenever the file is read again. Until then (and after the
   * returned detach) the file's merges keep the other side's records only in the file.
   */
  attachStore(root: StorageRoot, file: SharedFile, store: DataFileStore): () => void {
    const key = this.fileKey(root, SHARED_FILES[file].segments);
    this.stores.set(key, store);
    void this.reconcileFile(root, file);
    return () => {
      if (this.stores.get(key) === store) this.stores.delete(key);
    };
  }

  /**
   * Reads the shared data files again and merges what changed into their stores, then merges
   * the conflict copies that sync engines (or this page) left beside them.
   */
  async refreshSharedFiles(root: StorageRoot): Promise<void> {
    await Promise.all(
      (Object.keys(SHARED_FILES) as SharedFile[]).map(async (file) => {
        await this.refreshFile(root, file);
        await this.reconcileFile(root, file);
      }),
    );
  }

  /** Merges every conflict copy of one data file whose store is attached. */
  private async reconcileFile(root: StorageRoot, file: SharedFile): Promise<void> {
    const spec = SHARED_FILES[file];
    const held = spec.group !== undefined && this.blocks.get(rootKey(root))?.has(spec.group);
    if (held || !this.stores.has(this.fileKey(root, spec.segments))) return;
    const folder = spec.segments.slice(0, -1);
    const name = spec.segments[spec.segments.length - 1];
    let names: string[];
    try {
      names = await directoryStore.listDirectoryEntries(root, folder);
    } catch (error) {
      console.warn(`Could not look for conflict copies of ${fileLabel(spec.segments)}`, error);
      return;
    }
    for (const candidate of names.filter((entry) => isConflictCopyName(entry, name))) {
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
      return shape.records(value === null ? shape.build([]) : spec.view(value));
    };
    const main = await read();
    if (!main) return;
    const copyRecords = shape.records(spec.view(copied));
    const plan = planCopyMerge(
      main,
      copyRecords,
      sameJSON,
      file === "aiConversations" ? newerConversation : undefined,
    );
    if (plan.take.length > 0) {
      const store = this.stores.get(this.fileKey(root, spec.segments));
      if (!store) return;
      const take = (current: unknown) => {
        const next = shape.build(withTaken(shape.records(current), plan.take));
        return sameJSON(next, current) ? current : next;
      };
      await this.write(root, spec.segments, take(store.current()), shape, spec.group);
      store.adopt(take);
    }
    // Only what the file now holds leaves the copy.
    const now = new Map(await read());
    const remaining = [...plan.left, ...plan.take.filter(([id, value]) => !sameJSON(now.get(id), value))];
    if (remaining.length === 0) {
      await directoryStore.deleteEntry(root, copySegments);
      this.setCopy(root, label, null);
      return;
    }
    const rest = shape.build(remaining);
    if (!sameJSON(rest, copied)) await directoryStore.writeJSON(root, copySegments, rest);
    this.setCopy(root, label, {
      file,
      group: spec.group,
      main: fileLabel(spec.segments),
      copy: label,
      differing: remaining.length,
    });
  }

  /**
   * The user's merge of a conflict copy the page could not merge alone: each version the file
   * lacks joins the list as a record of its own (a new id), so both stay, and the copy goes.
   */
  async mergeConflictCopy(root: StorageRoot, copy: string): Promise<void> {
    const entry = this.copies.get(rootKey(root))?.get(copy);
    if (!entry || entry.file === "aiConversations") return;
    const spec = SHARED_FILES[entry.file];
    const store = this.stores.get(this.fileKey(root, spec.segments));
    if (!store) throw new Error(`${entry.main} is not loaded, so ${copy} was left as it is.`);
    const copySegments = copy.split("/");
    const copied = await directoryStore.readJSON(root, copySegments);
    if (copied === null || !LIST_FILE.holds?.(copied)) return this.setCopy(root, copy, null);
    const current = LIST_FILE.records(store.current());
    const { left } = planCopyMerge(current, LIST_FILE.records(spec.view(copied)), sameJSON);
    const added = left.map(([, value]) => {
      const record = value && typeof value === "object" ? { ...(value as object), id: uuidv4() } : value;
      return [`id:${(record as { id?: string }).id ?? uuidv4()}`, record] as const;
    });
    const take = (records: unknown) => {
      const next = LIST_FILE.build(withTaken(LIST_FILE.records(records), added));
      return sameJSON(next, records) ? records : next;
    };
    await this.write(root, spec.segments, take(store.current()), LIST_FILE, spec.group);
    store.adopt(take);
    const { value } = await directoryStore.readDataJSON(root, spec.segments);
    const held: unknown[] = Array.isArray(value) ? value : [];
    if (added.every(([, record]) => held.some((kept) => sameJSON(kept, record)))) {
      await directoryStore.deleteEntry(root, copySegments);
      this.setCopy(root, copy, null);
    }
  }

  private refreshFile(root: StorageRoot, file: SharedFile): Promise<void> {
    const key = this.fileKey(root, SHARED_FILES[file].segments);
    const running = this.refreshing.get(key);
    if (running) return running;
    const done = this.refreshNow(root, file, key).finally(() => this.refreshing.delete(key));
    this.refreshing.set(key, done);
    return done;
  }

  private async refreshNow(root: StorageRoot, file: SharedFile, key: string): Promise<void> {
    const spec = SHARED_FILES[file];
    const store = this.stores.get(key);
    // A write under way reads the file itself and tells the store; a held-back group waits for its load.
    const held = spec.group !== undefined && this.blocks.get(rootKey(root))?.has(spec.group);
    if (!store || held || this.writer.isBusy(key)) return;
    let value: unknown;
    try {
      ({ value } = await directoryStore.readDataJSON(root, spec.segments));
    } catch (error) {
      // The next save meets the same failure and holds the group back, with the reason shown.
      console.warn(`Could not read ${fileLabel(spec.segments)} again`, error);
      return;
    }
    const { shape } = spec;
    if (value === null || !shape.holds?.(value)) return;
    if (this.writer.isBusy(key) || this.stores.get(key) !== store) return;
    const after = spec.view(value);
    const base = this.bases.get(key);
    if (sameJSON(after, base)) return;
    const before = base ?? [];
    const merge = otherSideChanges(shape, before, after);
    const { conflicts } = mergeRecords(
      shape.records(before),
      shape.records(store.current()),
      shape.records(after),
    );
    if (conflicts.length > 0) {
      // Both sides changed a record: this side's version is written now, and the write keeps the
      // other's in a copy beside the file (never only in memory, where the next save would drop it).
      const ours = merge(store.current());
      store.adopt(merge);
      await this.write(root, spec.segments, ours, shape, spec.group).catch((error) =>
        console.error(`Failed to keep both versions of ${fileLabel(spec.segments)}`, error),
      );
      return;
    }
    this.bases.set(key, after);
    store.adopt(merge);
  }

  /**
   * One round of a write: the file as it is now, merged with this side's state, written
   * back unless it changed since that read (then DataFileChangedError: the caller reads
   * and merges again). Resolves to what the file holds after it.
   */
  private async mergeAndWrite(
    root: StorageRoot,
    segments: readonly string[],
    key: string,
    ours: unknown,
    shape: FileShape,
    group?: BlockGroup,
  ): Promise<unknown> {
    const { value: onDisk, revision } = await this.readForMerge(root, segments, shape, group);
    const base = this.bases.get(key);
    let next = ours;
    if (onDisk !== null && !sameJSON(onDisk, base) && !sameJSON(onDisk, ours)) {
      const merge = mergeRecords(
        base === undefined ? [] : shape.records(base),
        shape.records(ours),
        shape.records(onDisk),
      );
      if (merge.conflicts.length > 0)
        await this.keepConflictCopy(root, segments, shape.build(merge.conflicts));
      next = shape.build(merge.records);
    }
    if (onDisk === null || !sameJSON(onDisk, next))
      await directoryStore.writeDataJSON(root, segments, next, revision);
    return next;
  }

  /** The file as it is now; one that cannot be read holds back saves of its group and is replaced otherwise. */
  private async readForMerge(
    root: StorageRoot,
    segments: readonly string[],
    shape: FileShape,
    group?: BlockGroup,
  ): Promise<{ value: unknown | null; revision: string | null }> {
    try {
      const read = await directoryStore.readDataJSON(root, segments);
      if (group && read.value !== null && shape.holds && !shape.holds(read.value))
        throw new NotAListError(fileLabel(segments));
      return read;
    } catch (error) {
      if (!group) return { value: null, revision: null };
      const file = fileLabel(segments);
      const block = { group, file, reason: blockedReason(file, error) };
      this.setBlock(root, group, block);
      throw new Error(block.reason);
    }
  }

  private async keepConflictCopy(
    root: StorageRoot,
    segments: readonly string[],
    theirs: unknown,
  ): Promise<void> {
    const copy = [...segments.slice(0, -1), conflictCopyName(segments[segments.length - 1], new Date())];
    await directoryStore.writeJSON(root, copy, theirs);
    console.warn(
      `Both sides changed records of ${fileLabel(segments)}; the other side's version is in ${fileLabel(copy)}`,
    );
  }

  async loadNotesBundle(root: StorageRoot): Promise<LoadedNotesBundle | null> {
    const [notes, readTags, boards] = await Promise.all([
      attempt(directoryStore.readJSON(root, FILES.legacyNotes)),
      attempt(directoryStore.readJSON<unknown[]>(root, FILES.tags)),
      attempt(directoryStore.readJSON<VisionBoard[]>(root, FILES.visionBoards)).then((outcome) =>
        asList(outcome, FILES.visionBoards),
      ),
    ]);
    const tags = asList(readTags, FILES.tags);
    let boardsOutcome = boards;
    let boardsFile: readonly string[] = FILES.visionBoards;
    if (boards.ok && boards.value === null) {
      boardsOutcome = asList(
        await attempt(directoryStore.readJSON<VisionBoard[]>(root, FILES.legacyVisionBoards)),
        FILES.legacyVisionBoards,
      );
      boardsFile = FILES.legacyVisionBoards;
    }
    // Neither list reaches the store when one fails, so both saves wait until both load.
    for (const [outcome, file] of [
      [tags, FILES.tags],
      [boardsOutcome, boardsFile],
    ] as const) {
      if (!outcome.ok) {
        this.setBlock(root, "notes-bundle", {
          group: "notes-bundle",
          file: fileLabel(file),
          reason: blockedReason(fileLabel(file), outcome.error),
        });
        throw outcome.error;
      }
    }
    // Entries that are not tags stay out of the page's list; with only the tags as the base,
    // every write's merge counts them as the file's own and keeps them.
    const tagList = tags.ok && tags.value ? tags.value.filter(isTagRecord) : null;
    const otherTagEntries = tags.ok && tags.value ? tags.value.length - (tagList?.length ?? 0) : 0;
    if (otherTagEntries > 0)
      console.warn(
        `${fileLabel(FILES.tags)} holds ${otherTagEntries} entries that are not tags; they stay in the file`,
      );
    this.remember(root, FILES.tags, tagList);
    if (boards.ok) this.remember(root, FILES.visionBoards, boards.value);
    // An unreadable old notes file still counts as present: it only decides whether older files apply.
    const notesExists = !notes.ok || notes.value !== null;
    let result: LoadedNotesBundle | null;
    if (!notesExists && tags.ok && tags.value === null && boardsOutcome.ok && boardsOutcome.value === null) {
      const legacy = await attempt(directoryStore.readJSON<Partial<NotesBundle>>(root, FILES.legacyBundle));
      if (!legacy.ok) {
        const file = fileLabel(FILES.legacyBundle);
        this.setBlock(root, "notes-bundle", {
          group: "notes-bundle",
          file,
          reason: blockedReason(file, legacy.error),
        });
        throw legacy.error;
      }
      result = legacy.value
        ? {
            tags: Array.isArray(legacy.value.tags) ? legacy.value.tags.filter(isTagRecord) : [],
            visionBoards: Array.isArray(legacy.value.visionBoards) ? legacy.value.visionBoards : [],
            otherTagEntries: 0,
          }
        : null;
    } else {
      result = {
        tags: tagList ?? [],
        visionBoards: (boardsOutcome.ok && boardsOutcome.value) || [],
        otherTagEntries,
      };
    }
    this.setBlock(root, "notes-bundle", null);
    return result;
  }

  async saveNotesBundle(root: StorageRoot, bundle: NotesBundle): Promise<void> {
    this.ensureNotBlocked(root, "notes-bundle");
    await Promise.all([
      this.write(root, FILES.tags, bundle.tags, LIST_FILE, "notes-bundle"),
      this.write(root, FILES.visionBoards, bundle.visionBoards, LIST_FILE, "notes-bundle"),
    ]);
  }

  async loadTodos<T = unknown>(root: StorageRoot): Promise<T[] | null> {
    let file: readonly string[] = FILES.todos;
    try {
      const current = await directoryStore.readJSON<T[]>(root, FILES.todos);
      this.remember(root, FILES.todos, current);
      let lists = current;
      if (current === null) {
        file = FILES.legacyTodos;
        lists = await directoryStore.readJSON<T[]>(root, FILES.legacyTodos);
      }
      this.setBlock(root, "todos", null);
      return lists;
    } catch (error) {
      this.setBlock(root, "todos", {
        group: "todos",
        file: fileLabel(file),
        reason: blockedReason(fileLabel(file), error),
      });
      throw error;
    }
  }

  async saveTodos(root: StorageRoot, lists: unknown[]): Promise<void> {
    this.ensureNotBlocked(root, "todos");
    await this.write(root, FILES.todos, lists, LIST_FILE, "todos");
  }

  async loadAiConversations(root: StorageRoot): Promise<unknown | null> {
    const stored = await directoryStore.readJSON(root, FILES.aiConversations);
    this.remember(root, FILES.aiConversations, stored);
    return stored;
  }

  async saveAiConversations(root: StorageRoot, map: ConversationMap): Promise<void> {
    await this.write(root, FILES.aiConversations, pruneConversations(map), CONVERSATION_FILE);
  }

  async saveGeneratedImage(root: StorageRoot, blob: Blob, options: ImageSaveOptions = {}): Promise<string> {
    const name = generatedImageName(options.fileNamePrefix, options.mimeType ?? blob.type, Date.now());
    await directoryStore.ensurePath(root, FILES.media);
    await directoryStore.writeBlob(root, [...FILES.media, name], blob);
    return `${fileLabel(FILES.media)}/${name}`;
  }

  async loadViewState(root: StorageRoot): Promise<WorkspaceViewState> {
    const state = await readViewState(root);
    this.remember(root, FILES.viewState, state);
    return state;
  }

  saveViewState(root: StorageRoot, expanded: Iterable<string>): Promise<void> {
    return this.write(root, FILES.viewState, viewStateOf(expanded), VIEW_STATE_FILE);
  }
}

export interface WorkspaceViewState {
  version: 1;
  expandedDirectories: string[];
  lastActiveFile: null;
}

export async function readViewState(root: StorageRoot): Promise<WorkspaceViewState> {
  try {
    const stored = await directoryStore.readJSON(root, FILES.viewState);
    return { version: 1, expandedDirectories: folderLabels(stored), lastActiveFile: null };
  } catch (error) {
    console.error("Failed to read the workspace sidecar state", error);
    return { version: 1, expandedDirectories: [], lastActiveFile: null };
  }
}

function folderLabels(stored: unknown): string[] {
  const folders = (stored as { expandedDirectories?: unknown } | null)?.expandedDirectories;
  return Array.isArray(folders) ? folders.filter((item): item is string => typeof item === "string") : [];
}

export function viewStateOf(expanded: Iterable<string>): WorkspaceViewState {
  const folders = [...expanded].filter((label) => label !== "").sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return { version: 1, expandedDirectories: folders, lastActiveFile: null };
}

export interface ImportMarker {
  version: 1;
  migratedAt: string;
  noteCount: number;
}
