import { errorText } from "./errors";
import { noteFromFile, TagResolver } from "./format/noteFile";
import { readNoteWithRevision } from "./noteFiles";
import type { Note, Tag } from "./noteTypes";
import type { WorkspaceScan } from "./scan";
import type { StorageRoot } from "./types";

export const NOTE_READS_IN_FLIGHT = 16;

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
  | { path: string; ok: true; contents: string; revision: string }
  | { path: string; ok: false; message: string };

export async function loadWorkspaceNotes(
  root: StorageRoot,
  scan: WorkspaceScan,
  knownTags: readonly Tag[],
): Promise<LoadedNotes> {
  const reads = await mapWithLimit(scan.files, NOTE_READS_IN_FLIGHT, async (file): Promise<ReadOutcome> => {
    try {
      const { contents, revision } = await readNoteWithRevision(root, file.path);
      return { path: file.path, ok: true, contents, revision };
    } catch (error) {
      return { path: file.path, ok: false, message: errorText(error) };
    }
  });
  const resolver = new TagResolver(knownTags);
  const notes: Note[] = [];
  const failures: NoteFailure[] = [];
  for (const read of reads) {
    if (read.ok) notes.push(noteFromFile(read.path, read.contents, read.revision, resolver));
    else failures.push({ path: read.path, message: read.message });
  }
  return { notes, discoveredTags: resolver.created, failures };
}

export const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

export function loadFailureText(failures: readonly NoteFailure[]): string | null {
  return failures.length === 0 ? null : `${plural(failures.length, "note")} could not be read.`;
}
