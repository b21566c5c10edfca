import { UNSAVED_NOTE_KEPT } from "@/lib/storage";

/** Said when an open note's edits could not be written: on leaving a folder, or a quit called off. */
export const UNWRITTEN_CHANGES_TITLE = "Unsaved changes were not written";
export const QUIT_HELD_TEXT = `${UNSAVED_NOTE_KEPT} Plumea did not quit.`;

type Listener = () => void;

let shown = false;
const listeners = new Set<Listener>();

function publish(next: boolean) {
  if (shown === next) return;
  shown = next;
  for (const listener of listeners) listener();
}

/** The quit guard says the quit was called off; the dialog shows until the user closes it. */
export function showQuitHeld(): void {
  publish(true);
}

export function closeQuitHeld(): void {
  publish(false);
}

export function isQuitHeldShown(): boolean {
  return shown;
}

export function subscribeQuitHeld(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
