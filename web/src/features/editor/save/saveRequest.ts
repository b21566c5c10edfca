import type { Note, UpdateOptions } from "@/lib/storage";
import type { OpenNoteSave, OpenNoteState } from "@/lib/storage/openNote";
import type { SaveSnapshot } from "./saveTypes";

/** The fields a save writes: the text in flight with the marks the editor shows. */
export function fieldsToWrite(saving: OpenNoteSave, marks: OpenNoteState["marks"]): SaveSnapshot {
  const text = saving.text;
  return {
    title: text.title || "Untitled",
    content: text.content,
    tags: [...text.tags],
    isPinned: marks.isPinned,
    isStarred: marks.isStarred,
  };
}

/** A note kept after a removal is written again; any other write is checked against a revision. */
export function updateOptionsFor(saving: OpenNoteSave, base: Note): UpdateOptions {
  return saving.recreate
    ? { recreate: true, restoring: base }
    : { expectedRevision: saving.expected ?? base.revision, restoring: base };
}
