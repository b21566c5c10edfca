/**
 * The mounted note editors, so that Save All and quitting write what each one holds. An editor
 * answers "unwritten" when its edits stay in it (a conflict, a removal, a read-only note, a
 * failed save): they are kept there, marked unsaved, and the caller says so.
 */
export interface OpenEditor {
  settleBeforeLeaving(): Promise<"clean" | "unwritten">;
}

const editors = new Set<OpenEditor>();

export function registerOpenEditor(editor: OpenEditor): () => void {
  editors.add(editor);
  return () => {
    editors.delete(editor);
  };
}

/** Writes every open editor's unsaved text; true when nothing was left unwritten. */
export async function settleOpenEditors(): Promise<boolean> {
  const results = await Promise.allSettled([...editors].map((editor) => editor.settleBeforeLeaving()));
  return results.every((result) => result.status === "fulfilled" && result.value === "clean");
}

/** Told when an open note's edits could not be written by Save All or on quitting. */
export const UNSAVED_NOTE_KEPT =
  "The open note has changes that could not be written. They are still in the editor, marked unsaved.";
