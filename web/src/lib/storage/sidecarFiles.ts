import { ConflictCopyMerger } from "./conflictCopyMerge";
import {
  conflictCopyName,
  CONVERSATION_FILE,
  fileLabel,
  LIST_FILE,
  otherSideChanges,
  SHARED_FILES,
  sharedSpecOf,
  viewOf,
  VIEW_STATE_FILE,
  type ConflictCopy,
  type DataFileStore,
  type FileShape,
  type SharedFile,
} from "./dataFileShapes";
import { directoryStore } from "./directoryStore";
import { errorText, isDataFileChangedError } from "./errors";
import { LatestWinsWriter } from "./latestWinsWriter";
import { TAG_LIST, VISION_BOARDS } from "./dataRecords";
import type { Tag, VisionBoard } from "./noteTypes";
import {
  FILES,
  generatedImageName,
  NotAListError,
  pruneConversations,
  readViewState,
  viewStateOf,
  type BlockedFile,
  type BlockGroup,
  type ConversationMap,
  type ImageSaveOptions,
  type LoadedNotesBundle,
  type NotesBundle,
  type WorkspaceViewState,
} from "./pageFiles";
import { mergeRecords, sameJSON } from "./recordMerge";
import { addTally, readRecords, restoreRecords, type Tally } from "./recordShapes";
import { rootKey, type StorageRoot } from "./types";

// The modules this one was split into keep their names reachable from here.
export * from "./pageFiles";
export * from "./prepareRoot";
export { conflictCopyName, type ConflictCopy, type DataFileStore, type SharedFile } from "./dataFileShapes";

// A sync that keeps replacing the file while it is written: give up loudly after this many merges.
const MERGE_ROUNDS = 5;
const KEPT_CHANGING = "It kept changing outside Plumea while it was saved, so this save did not finish.";

type Outcome<T> = { ok: true; value: T | null } | { ok: false; error: unknown };

async function attempt<T>(work: Promise<T | null>): Promise<Outcome<T>> {
  try {
    return { ok: true, value: await work };
  } catch (error) {
    return { ok: false, error };
  }
}

export function blockedReason(file: string, error: unknown): string {
  return `Plumea could not read ${file}, so it will not save over it until the file can be read again (${errorText(error)}).`;
}

/** An outcome whose file parsed but is not a list counts as a failure to read it. */
function asList<T>(outcome: Outcome<T>, file: readonly string[]): Outcome<T> {
  if (outcome.ok && outcome.value !== null && !Array.isArray(outcome.value))
    return { ok: false, error: new NotAListError(fileLabel(file)) };
  return outcome;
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
  /** Per file: how many of its records did not fit their shape when it was last read or written. */
  private readonly unreadable = new Map<string, Tally>();
  private readonly copyMerger = new ConflictCopyMerger({
    storeOf: (root, file) => {
      const { segments, group } = SHARED_FILES[file];
      if (group !== undefined && this.blocks.get(rootKey(root))?.has(group)) return undefined;
      return this.stores.get(this.fileKey(root, segments));
    },
    write: (root, file, value) => {
      const { segments, shape, group } = SHARED_FILES[file];
      return this.write(root, segments, value, shape, group);
    },
    changed: () => this.listeners.forEach((listener) => listener()),
  });

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** How many records of each kind the root's data files hold that the page cannot use. */
  unreadableRecords(root: StorageRoot | null): Tally {
    const total: Tally = {};
    if (!root) return total;
    const prefix = `${rootKey(root)}|`;
    for (const [key, tally] of this.unreadable) if (key.startsWith(prefix)) addTally(total, tally);
    return total;
  }

  /**
   * Reads a data file's value as the page's store should hold it, and remembers how many of its
   * records did not fit. Values of a file that is not one of the shared ones are taken as they are.
   */
  private readShared(root: StorageRoot, segments: readonly string[], value: unknown): unknown {
    const spec = sharedSpecOf(segments);
    if (!spec || value === null || value === undefined) {
      this.setUnreadable(root, segments, {});
      return value;
    }
    const { shown, unreadable } = readRecords(spec.records, value);
    this.setUnreadable(root, segments, unreadable);
    return shown ?? value;
  }

  private setUnreadable(root: StorageRoot, segments: readonly string[], tally: Tally): void {
    const key = this.fileKey(root, segments);
    const before = this.unreadable.get(key) ?? {};
    if (sameJSON(before, tally)) return;
    if (Object.keys(tally).length === 0) this.unreadable.delete(key);
    else this.unreadable.set(key, tally);
    this.listeners.forEach((listener) => listener());
  }

  blockedFiles(root: StorageRoot | null): BlockedFile[] {
    return root ? [...(this.blocks.get(rootKey(root))?.values() ?? [])] : [];
  }

  /** Conflict copies the page could not merge on its own, but those the user dismissed. */
  conflictCopies(root: StorageRoot | null): ConflictCopy[] {
    return this.copyMerger.list(root);
  }

  /** Stops showing a conflict copy while the page runs; the copy stays as it is. */
  dismissConflictCopy(root: StorageRoot, copy: string): void {
    this.copyMerger.dismiss(root, copy);
  }

  /**
   * The user's merge of a conflict copy the page could not merge alone: each version the file
   * lacks joins the list as a record of its own, and the copy goes.
   */
  mergeConflictCopy(root: StorageRoot, copy: string): Promise<void> {
    return this.copyMerger.merge(root, copy);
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
      const after = spec ? this.readShared(root, segments, written) : undefined;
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
    void this.copyMerger.reconcile(root, file);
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
        await this.copyMerger.reconcile(root, file);
      }),
    );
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
    const after = this.readShared(root, spec.segments, value);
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
    const spec = sharedSpecOf(segments);
    // The merge sees only the records the page can use; those that do not fit go back in place after it.
    const diskView = spec && onDisk !== null ? viewOf(spec, onDisk) : onDisk;
    const base = this.bases.get(key);
    let next = ours;
    if (diskView !== null && !sameJSON(diskView, base) && !sameJSON(diskView, ours)) {
      const merge = mergeRecords(
        base === undefined ? [] : shape.records(base),
        shape.records(ours),
        shape.records(diskView),
      );
      if (merge.conflicts.length > 0)
        await this.keepConflictCopy(root, segments, shape.build(merge.conflicts));
      next = shape.build(merge.records);
    }
    if (spec && onDisk !== null && shape.holds?.(onDisk) !== false)
      next = restoreRecords(spec.records, onDisk, next);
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
    // Entries that are not tags (and boards or items that are not of their shape) stay out of the
    // page's lists and of the merge base; every write puts them back where they were in the file.
    const tagList = tags.ok && tags.value ? (this.readShared(root, FILES.tags, tags.value) as Tag[]) : null;
    const otherTagEntries = tags.ok && tags.value ? tags.value.length - (tagList?.length ?? 0) : 0;
    if (otherTagEntries > 0)
      console.warn(
        `${fileLabel(FILES.tags)} holds ${otherTagEntries} entries that are not tags; they stay in the file`,
      );
    this.remember(root, FILES.tags, tagList);
    const boardList =
      boardsOutcome.ok && boardsOutcome.value
        ? (this.readShared(root, FILES.visionBoards, boardsOutcome.value) as VisionBoard[])
        : null;
    if (boards.ok) this.remember(root, FILES.visionBoards, boards.value === null ? null : boardList);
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
            tags: readRecords<Tag[]>(TAG_LIST, legacy.value.tags).shown ?? [],
            visionBoards: readRecords<VisionBoard[]>(VISION_BOARDS, legacy.value.visionBoards).shown ?? [],
            otherTagEntries: 0,
          }
        : null;
    } else {
      result = {
        tags: tagList ?? [],
        visionBoards: boardList ?? [],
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
      let lists = this.readShared(root, FILES.todos, current) as T[] | null;
      this.remember(root, FILES.todos, lists);
      if (current === null) {
        file = FILES.legacyTodos;
        lists = this.readShared(
          root,
          FILES.todos,
          await directoryStore.readJSON<T[]>(root, FILES.legacyTodos),
        ) as T[] | null;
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
    const stored = this.readShared(
      root,
      FILES.aiConversations,
      await directoryStore.readJSON(root, FILES.aiConversations),
    );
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
