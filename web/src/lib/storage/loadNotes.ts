import { readNoteBodies, readWorkspaceNotes, type NoteBatchEntry } from "@/lib/bridge";
export { markedLossy, type NoteFailure, type ReadOutcome } from "./noteIndex";
import { errorText } from "./errors";
import { TagResolver } from "./format/noteFile";
import { readNoteWithRevision } from "./noteFiles";
import { noteFromRead, notesFromIndex, type NoteFailure, type ReadOutcome } from "./noteIndex";
import type { Note, Tag } from "./noteTypes";
import type { WorkspaceScan } from "./scan";
import type { StorageRoot } from "./types";

export const NOTE_READS_IN_FLIGHT = 16;
/** Notes per batched native read, and batches in flight: each is parsed while the next is read. */
export const NOTE_BATCH_SIZE = 1000;
export const NOTE_BATCHES_IN_FLIGHT = 2;
/**
 * Bodies per batch once the list is shown: small enough that taking one in stays a short
 * task of the page, so typing and scrolling go on while the rest arrive.
 */
export const BODY_BATCH_SIZE = 500;

/** Called as notes arrive: how many of the scan's files have been read so far. */
export type LoadProgress = (done: number, total: number) => void;

export interface LoadedNotes {
  notes: Note[];
  discoveredTags: Tag[];
  failures: NoteFailure[];
  /** Labels of listed notes whose bodies are still to be read (a load from the index). */
  pending: string[];
  /** Resolves the tag names of the bodies still to come, against the same tags. */
  tags: TagResolver;
}

/** Reads whole note files, in the order asked; each failure stays with its note. */
export type NoteReader = (paths: string[]) => Promise<ReadOutcome[]>;

/** Runs `work` over `items` with at most `limit` at once; results keep the input order. */
export async function mapWithLimit<T, R>(
  items: readonly T[],
  limit: number,
  work: (item: T) => Promise<R>,
): Promise<R[]> {
  const results = new Array<R>(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const index = next++;
      results[index] = await work(items[index]);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  return results;
}

/**
 * Loads the notes of a scan. A scan that carries the compact index lists every note from its
 * head and leaves the bodies to `pending`; otherwise every file is read whole.
 */
export async function loadWorkspaceNotes(
  root: StorageRoot,
  scan: WorkspaceScan,
  knownTags: readonly Tag[],
  onProgress: LoadProgress = () => undefined,
  held: ReadonlyMap<string, Note> = new Map(),
): Promise<LoadedNotes> {
  const resolver = new TagResolver(knownTags);
  if (scan.index) {
    const indexed = await notesFromIndex(scan.index, resolver, held, (paths) => readNotes(root, paths));
    return { ...indexed, discoveredTags: resolver.created, tags: resolver };
  }
  const notes: Note[] = [];
  const failures: NoteFailure[] = [];
  // Notes are made in scan order, so tags new to the workspace come out the same whatever arrives first.
  const take = (read: ReadOutcome) => {
    if (read.ok) notes.push(noteFromRead(read, resolver));
    else failures.push({ path: read.path, message: read.message });
  };
  const paths = scan.files.map((file) => file.path);
  if (root.kind === "desktop") await readInBatches(paths, readOverBridge, (batch) => batch.forEach(take), onProgress);
  else {
    let done = 0;
    const reads = await mapWithLimit(paths, NOTE_READS_IN_FLIGHT, async (path) => {
      const read = await readOne(root, path);
      onProgress(++done, paths.length);
      return read;
    });
    reads.forEach(take);
  }
  return { notes, discoveredTags: resolver.created, failures, pending: [], tags: resolver };
}

/** Whole files of the root, read natively in one call on the desktop, one by one in a browser. */
export function readNotes(root: StorageRoot, paths: string[]): Promise<ReadOutcome[]> {
  return root.kind === "desktop"
    ? readOverBridge(paths)
    : mapWithLimit(paths, NOTE_READS_IN_FLIGHT, (path) => readOne(root, path));
}

/**
 * Many bodies at once, read behind the list. On the desktop they come as one fetch of framed
 * UTF-8 from the program (no JSON escaping, nothing through the script-message reply); a
 * fetch that fails falls back to the batched read, so a body is never lost to the transport.
 */
export function readBodies(root: StorageRoot, paths: string[]): Promise<ReadOutcome[]> {
  return root.kind === "desktop" ? readOverFetch(paths) : readNotes(root, paths);
}

const readOverFetch: NoteReader = async (paths) => {
  let entries: NoteBatchEntry[];
  try {
    entries = await readNoteBodies(paths);
  } catch (error) {
    console.warn("Reading note bodies in one fetch failed; reading them through the bridge", error);
    return readOverBridge(paths);
  }
  return paths.map((path, index) => outcomeOf(path, entries[index] ?? { error: "No answer for this note." }));
};

async function readOne(root: StorageRoot, path: string): Promise<ReadOutcome> {
  try {
    return { path, ok: true, ...(await readNoteWithRevision(root, path)) };
  } catch (error) {
    return { path, ok: false, message: errorText(error) };
  }
}

function outcomeOf(path: string, entry: NoteBatchEntry): ReadOutcome {
  return "error" in entry
    ? { path, ok: false, message: entry.error }
    : {
        path,
        ok: true,
        contents: entry.text,
        revision: entry.revision,
        ...(entry.lossy ? { lossy: true } : {}),
      };
}

/** One batched native read; a batch the native side refuses as a whole fails each of its notes with that text. */
export const readOverBridge: NoteReader = (paths) =>
  readWorkspaceNotes(paths).then(
    (entries) => paths.map((path, index) => outcomeOf(path, entries[index] ?? { error: "No answer for this note." })),
    (error) => paths.map((path) => ({ path, ok: false as const, message: errorText(error) })),
  );

/**
 * Reads the notes with `read`, `batchSize` per call with `NOTE_BATCHES_IN_FLIGHT` calls out;
 * each batch is handed over in order as soon as it and those before it are in. Stops
 * handing over (and reading) once `stopped` says so.
 */
export async function readInBatches(
  paths: readonly string[],
  read: NoteReader,
  handOver: (batch: ReadOutcome[]) => void,
  onProgress: LoadProgress,
  batchSize = NOTE_BATCH_SIZE,
  stopped: () => boolean = () => false,
): Promise<void> {
  const batches: string[][] = [];
  for (let start = 0; start < paths.length; start += batchSize) batches.push(paths.slice(start, start + batchSize));
  const inFlight: Promise<ReadOutcome[]>[] = [];
  let next = 0;
  const launch = () => {
    if (next < batches.length && !stopped()) inFlight.push(read(batches[next++]));
  };
  for (let i = 0; i < NOTE_BATCHES_IN_FLIGHT; i++) launch();
  let done = 0;
  for (let index = 0; index < batches.length; index++) {
    if (stopped() || !inFlight[index]) return;
    const outcomes = await inFlight[index];
    if (stopped()) return;
    launch();
    handOver(outcomes);
    done += outcomes.length;
    onProgress(done, paths.length);
  }
}

export const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

export function loadFailureText(failures: readonly NoteFailure[]): string | null {
  return failures.length === 0 ? null : `${plural(failures.length, "note")} could not be read.`;
}
