import { flushUnsavedDraft } from "./unsavedDraft";

/**
 * The mounted note editors, so that Save All and quitting write what each one holds. An editor
 * answers "unwritten" when its edits stay in it (a conflict, a removal, a read-only note, a
 * failed save): they are kept there, marked unsaved, and the caller says so.
 */
export interface OpenEditor {
  settleBeforeLeaving(): Promise<"clean" | "unwritten">;
  /**
   * Before the program quits: writes the edits, or keeps those that cannot be written to their
   * note under a conflict-copy name beside it, or (when even that fails) holds them, so the quit is called off.
   */
  keepBeforeQuit(): Promise<QuitOutcome>;
  /** The user threw the edits away: nothing that waits is written any more. */
  discard(): void;
  /** While the discard question waits, autosave writes nothing (the answer may throw the edits away). */
  holdForQuestion(held: boolean): void;
}

/** Where an open editor's text went when the program quit. */
export type QuitOutcome =
  | { kind: "clean" }
  /** Written as a new note `copy` beside `note` (a label; the new note's title for a draft). */
  | { kind: "copied"; note: string; copy: string }
  /** Neither the note nor a copy took it: the quit is called off, the editor and the page's storage keep it. */
  | { kind: "held"; note: string };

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

/** Before quitting: where each open editor's text went (editors with nothing unwritten say "clean"). */
export async function keepOpenEditorsBeforeQuit(): Promise<QuitOutcome[]> {
  const results = await Promise.allSettled([...editors].map((editor) => editor.keepBeforeQuit()));
  // Text held only in the page's storage goes there now, not after the gathering delay.
  flushUnsavedDraft();
  return results.map((result) => {
    if (result.status === "fulfilled") return result.value;
    console.error("Failed to keep an open note's text before quitting", result.reason);
    return { kind: "held", note: "" };
  });
}

/** The open editors' unsaved edits are thrown away (the discard question's answer). */
export function discardOpenEditors(): void {
  for (const editor of editors) editor.discard();
}

export function holdOpenEditors(held: boolean): void {
  for (const editor of editors) editor.holdForQuestion(held);
}

/** Told when an open note's edits could not be written by Save All or on quitting. */
export const UNSAVED_NOTE_KEPT =
  "The open note has changes that could not be written. They are still in the editor, marked unsaved.";
