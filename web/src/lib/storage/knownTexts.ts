import type { NoteText } from "./backends/backend";

/** A note file's text as the page last read or wrote it, and the revision it had then. */
export interface KnownText {
  text: string;
  revision: string;
}

/**
 * The text a save can rewrite without reading the file again: the known one, when the save is
 * checked against the very revision that text had. Should the file have changed since, the
 * write is refused against that revision all the same, so reading it first would tell nothing
 * more. A save without a revision to check (a forced or re-created write), or of a note whose
 * body or bytes the page does not hold whole, reads the file.
 */
export function textAtRevision(
  known: KnownText | undefined,
  expectedRevision: string | null,
  note: { lossy?: boolean; bodyPending?: boolean },
): NoteText | null {
  if (!known || note.lossy || note.bodyPending) return null;
  if (expectedRevision === null || expectedRevision === "" || known.revision !== expectedRevision)
    return null;
  return { contents: known.text, revision: known.revision };
}
