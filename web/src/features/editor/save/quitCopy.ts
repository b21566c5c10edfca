import { parentLabel, type NoteInput } from "@/lib/storage";
import type { OpenNoteState } from "@/lib/storage/openNote";

/**
 * The new note that keeps, beside the open note, text that could not be written to it before
 * quitting: named as a conflict copy, created only where no file is (never over one).
 */
export function quitCopyInput(model: OpenNoteState, directory: string): NoteInput {
  const label = model.base?.path;
  const title = model.editor.title.trim() || model.base?.title || "Untitled";
  return {
    title: `${title} (conflict 1)`,
    content: model.editor.content,
    tags: [...model.editor.tags],
    isPinned: false,
    isStarred: false,
    directory: label !== undefined ? parentLabel(label) : directory,
  };
}
