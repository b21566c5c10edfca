import type { NoteFailure } from "./loadNotes";
import type { Note } from "./noteTypes";

/**
 * A change the page made to the note files of one root: a note written, created, renamed or
 * removed (`from` and `to` labels, null for "none"), or a folder renamed, moved or deleted.
 */
export type NoteFileChange =
  | { kind: "note"; from: string | null; to: string | null }
  | { kind: "folder"; from: string; to: string | null };

type FolderListener = (from: string, to: string | null) => void;

interface Entry {
  seq: number;
  root: string;
  change: NoteFileChange;
}

/** Calls `work` now; a throw becomes its rejection. */
async function startNow<T>(work: () => Promise<T>): Promise<T> {
  return work();
}

/** Enough for any reload in flight; older entries only matter to reloads that ended long ago. */
const KEPT_ENTRIES = 10_000;

/**
 * What the page changed in note files, in order. A reload reads the folder while the user goes on
 * saving, renaming and moving; with the journal it keeps every change that completed after its
 * scan began instead of rolling it back. The journal also keeps note writes and folder actions
 * apart, so a note is never written into a folder that is being renamed or moved.
 */
export class NoteJournal {
  private seq = 0;
  private entries: Entry[] = [];
  private readonly scanMarks = new WeakMap<object, number>();
  private readonly folderListeners = new Set<FolderListener>();
  private tail: Promise<unknown> = Promise.resolve();
  private running = 0;

  /** The position of the latest change: a scan that starts now sees everything up to it. */
  mark(): number {
    return this.seq;
  }

  /** Remembers where in the journal a scan began. */
  markScan(scan: object, mark: number): void {
    this.scanMarks.set(scan, mark);
  }

  scanMark(scan: object): number | undefined {
    return this.scanMarks.get(scan);
  }

  record(root: string, change: NoteFileChange): void {
    this.entries.push({ seq: ++this.seq, root, change });
    if (this.entries.length > KEPT_ENTRIES) this.entries.splice(0, this.entries.length - KEPT_ENTRIES);
    if (change.kind === "folder")
      for (const listener of this.folderListeners) listener(change.from, change.to);
  }

  /** Changes of that root recorded after `mark`, oldest first. */
  since(root: string, mark: number): NoteFileChange[] {
    return this.entries
      .filter((entry) => entry.seq > mark && entry.root === root)
      .map((entry) => entry.change);
  }

  /** Called, in the same turn, whenever a folder change is recorded. */
  onFolderChange(listener: FolderListener): () => void {
    this.folderListeners.add(listener);
    return () => {
      this.folderListeners.delete(listener);
    };
  }

  /**
   * Runs `work` once every earlier exclusive work has ended, whatever its outcome. With none
   * still running it starts at once, in the caller's turn: a save's write then leaves before
   * the page goes on to draw what the caller changed, instead of waiting behind that drawing.
   */
  exclusive<T>(work: () => Promise<T>): Promise<T> {
    const run = this.running === 0 ? startNow(work) : this.tail.then(work, work);
    this.running++;
    this.tail = run.then(
      () => void this.running--,
      () => void this.running--,
    );
    return run;
  }
}

/** A label after its folder (or itself) moved from `from` to `to`; unchanged when outside it. */
export function movedLabel(label: string, from: string, to: string): string {
  if (label === from) return to;
  return label.startsWith(`${from}/`) ? `${to}${label.slice(from.length)}` : label;
}

const within = (label: string, place: string) => label === place || label.startsWith(`${place}/`);

/**
 * The notes of a reload with the page's later changes kept: `loaded` was read from a scan that
 * began before `changes` completed, `current` is the store as those changes left it. Where a
 * change touched a label, the store's note wins; a label the page moved or removed away stays
 * gone; everything else is what the reload read.
 */
export function keepLaterChanges(
  loaded: readonly Note[],
  failures: readonly NoteFailure[],
  changes: readonly NoteFileChange[],
  current: readonly Note[],
): { notes: Note[]; failures: NoteFailure[] } {
  if (changes.length === 0) return { notes: [...loaded], failures: [...failures] };
  const places: string[] = [];
  const gone: string[] = [];
  for (const change of changes) {
    if (change.from !== null) {
      places.push(change.from);
      gone.push(change.from);
    }
    if (change.to !== null) places.push(change.to);
  }
  const touched = (label: string) => places.some((place) => within(label, place));
  const ours = new Map(current.filter((note) => touched(note.path)).map((note) => [note.path, note]));
  const notes: Note[] = [];
  for (const note of loaded) {
    if (!touched(note.path)) notes.push(note);
    else if (ours.has(note.path)) {
      notes.push(ours.get(note.path)!);
      ours.delete(note.path);
    } else if (!gone.some((place) => within(note.path, place))) notes.push(note);
  }
  notes.push(...ours.values());
  return { notes, failures: failures.filter((failure) => !touched(failure.path)) };
}
