import { hasEdits, type EditorText, type OpenNoteState } from "@/lib/storage/openNote";
import type { SaveControllerView, SaveSnapshot, SaveStatus } from "./saveTypes";

/** Field by field; tags compare by identity, as the editor hands in a new array only on a change. */
export function sameSnapshot(a: SaveSnapshot, b: SaveSnapshot | null): boolean {
  return (
    b !== null &&
    a.title === b.title &&
    a.content === b.content &&
    a.tags === b.tags &&
    a.isPinned === b.isPinned &&
    a.isStarred === b.isStarred
  );
}

export const textOfSnapshot = (snapshot: SaveSnapshot): EditorText => ({
  title: snapshot.title,
  content: snapshot.content,
  tags: snapshot.tags,
});

/** The editor shows text that is not on disk; a closed note has nothing left to write. */
export function modelHasEdits(model: OpenNoteState): boolean {
  return model.status !== "closed" && hasEdits(model);
}

/** What the view is computed from besides the model. */
export interface SaveViewFacts {
  /** The autosave queue or an exclusive write is writing. */
  writing: boolean;
  errorMessage: string | null;
  isNew: boolean;
  /** The path of the note the host shows, for a conflict before the model has a base. */
  inputPath: string | undefined;
}

export function computeSaveView(model: OpenNoteState, facts: SaveViewFacts): SaveControllerView {
  const { status, asking, base } = model;
  const edited = modelHasEdits(model);
  const saving = facts.writing || status === "saving";
  let shown: SaveStatus;
  if (status === "removed") shown = "removed";
  else if (status === "conflict") shown = "conflict";
  else if (saving) shown = "saving";
  else if (facts.errorMessage !== null) shown = "error";
  else if (edited) shown = "unsaved";
  else if (facts.isNew && !base) shown = "not-saved";
  else shown = "saved";
  return {
    status: shown,
    isSaving: saving,
    hasConflict: status === "conflict" && asking,
    conflictPath: base?.path ?? facts.inputPath ?? "",
    isRemoved: status === "removed" && asking,
    isDirty: edited,
  };
}

export function sameView(a: SaveControllerView, b: SaveControllerView): boolean {
  return (
    a.status === b.status &&
    a.isSaving === b.isSaving &&
    a.hasConflict === b.hasConflict &&
    a.conflictPath === b.conflictPath &&
    a.isRemoved === b.isRemoved &&
    a.isDirty === b.isDirty
  );
}
