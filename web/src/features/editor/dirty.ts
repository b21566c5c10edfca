interface HasId {
  id: string;
}

/** Same length and every id of `a` in `b`: the order of choosing does not matter. */
export function sameTagSet(a: readonly HasId[], b: readonly HasId[]): boolean {
  if (a.length !== b.length) return false;
  const ids = new Set(b.map((tag) => tag.id));
  return a.every((tag) => ids.has(tag.id));
}

export interface EditorFields {
  title: string;
  content: string;
  tags: readonly HasId[];
}

/**
 * Whether the editor holds edits that are not on disk. Pin and star never count: they are
 * written at once (or travel with a new note's first save).
 */
export function isEditorDirty(fields: EditorFields, note: EditorFields | undefined): boolean {
  if (!note) return fields.title.trim() !== "" || fields.content.trim() !== "";
  return (
    fields.title !== note.title || fields.content !== note.content || !sameTagSet(fields.tags, note.tags)
  );
}
