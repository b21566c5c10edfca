import { readWorkspaceNotes, type NoteBatchEntry } from "@/lib/bridge";
import { errorText } from "./errors";
import { noteFromFile, TagResolver } from "./format/noteFile";
import { readNoteWithRevision } from "./noteFiles";
import type { Note, Tag } from "./noteTypes";
import type { WorkspaceScan } from "./scan";
import type { StorageRoot } from "./types";

export const NOTE_READS_IN_FLIGHT = 16;
/** Notes per batched native read, and batches in flight: each is parsed while the next is read. */
export const NOTE_BATCH_SIZE = 1000;
export const NOTE_BATCHES_IN_FLIGHT = 2;

/** Called as notes arrive: how many of the scan's files have been read so far. */
export type LoadProgress = (done: number, total: number) => void;

export interface NoteFailure {
  path: string;
  message: string;
}

export interface LoadedNotes {
  notes: Note[];
  discoveredTags: Tag[];
  failures: NoteFailure[];
}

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

type ReadOutcome =
  | { path: string; ok: true; contents: string; revision: string; lossy?: true }
  | { path: string; ok: false; message: string };

export async function loadWorkspaceNotes(
  root: StorageRoot,
  scan: WorkspaceScan,
  knownTags: readonly Tag[],
  onProgress: LoadProgress = () => undefined,
): Promise<LoadedNotes> {
  const resolver = new TagResolver(knownTags);
  const notes: Note[] = [];
  const failures: NoteFailure[] = [];
  // Notes are made in scan order, so tags new to the workspace come out the same whatever arrives first.
  const take = (read: ReadOutcome) => {
    if (read.ok)
      notes.push(markedLossy(noteFromFile(read.path, read.contents, read.revision, resolver), read));
    else failures.push({ path: read.path, message: read.message });
  };
  if (root.kind === "desktop") {
    await readInBatches(
      scan.files.map((file) => file.path),
      (batch) => batch.forEach(take),
      onProgress,
    );
  } else {
    let done = 0;
    const reads = await mapWithLimit(scan.files, NOTE_READS_IN_FLIGHT, async (file): Promise<ReadOutcome> => {
      const read = await readOne(root, file.path);
      onProgress(++done, scan.files.length);
      return read;
    });
    reads.forEach(take);
  }
  return { notes, discoveredTags: resolver.created, failures };
}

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

/** The note with the read's mark when its bytes were not valid UTF-8. */
export function markedLossy(note: Note, read: { lossy?: true }): Note {
  return read.lossy ? { ...note, lossy: true } : note;
}

/**
 * Reads the notes natively, `NOTE_BATCH_SIZE` per call with `NOTE_BATCHES_IN_FLIGHT`
 * calls out; each batch is handed over in order as soon as it and those before it are in.
 * A batch the native side refuses as a whole fails each of its notes with that text.
 */
async function readInBatches(
  paths: readonly string[],
  handOver: (batch: ReadOutcome[]) => void,
  onProgress: LoadProgress,
): Promise<void> {
  const batches: string[][] = [];
  for (let start = 0; start < paths.length; start += NOTE_BATCH_SIZE)
    batches.push(paths.slice(start, start + NOTE_BATCH_SIZE));
  const read = (batch: string[]): Promise<ReadOutcome[]> =>
    readWorkspaceNotes(batch).then(
      (entries) =>
        batch.map((path, index) => outcomeOf(path, entries[index] ?? { error: "No answer for this note." })),
      (error) => batch.map((path) => ({ path, ok: false as const, message: errorText(error) })),
    );
  const inFlight: Promise<ReadOutcome[]>[] = [];
  let next = 0;
  const launch = () => {
    if (next < batches.length) inFlight.push(read(batches[next++]));
  };
  for (let i = 0; i < NOTE_BATCHES_IN_FLIGHT; i++) launch();
  let done = 0;
  for (let index = 0; index < batches.length; index++) {
    const outcomes = await inFlight[index];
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
