import type { Note } from "@/lib/storage";
import { sameText, type OpenNoteState } from "@/lib/storage/openNote";
import type { SaveSnapshot } from "./saveTypes";
import { textOfSnapshot } from "./saveView";

/** What the editor is told after the model moved, so it shows what the model decided. */
export type EditorUpdate =
  /** The body or tags changed: the editor takes the whole note. */
  | { kind: "replace"; note: Note }
  /** Only the title followed the file: the editor keeps its body. */
  | { kind: "identity"; note: Note }
  /** Only pin or star changed. */
  | { kind: "marks"; note: Note };

/**
 * The one update (or none) the editor needs after the model went from `before` to `after`, given
 * what the editor shows now; a change the editor already shows is not sent back to it.
 */
export function editorUpdateFor(
  before: OpenNoteState,
  after: OpenNoteState,
  shown: SaveSnapshot,
): EditorUpdate | null {
  const { editor, marks, base } = after;
  if (!base) return null;
  const textMoved = !sameText(editor, before.editor) && !sameText(editor, textOfSnapshot(shown));
  if (textMoved) {
    if (editor.content !== shown.content || editor.tags !== shown.tags)
      return {
        kind: "replace",
        note: { ...base, title: editor.title, content: editor.content, tags: [...editor.tags], ...marks },
      };
    return { kind: "identity", note: { ...base, title: editor.title } };
  }
  const marksMoved =
    (marks.isPinned !== before.marks.isPinned || marks.isStarred !== before.marks.isStarred) &&
    (marks.isPinned !== shown.isPinned || marks.isStarred !== shown.isStarred);
  return marksMoved ? { kind: "marks", note: { ...base, ...marks } } : null;
}
