// "Back" from a note returns to a page that draws its rows a moment later (its data and its
// pane width come first), and a long list draws only the rows around its view, so the row
// that opened the note, or the one a dialog's change moved it to, is waited for, not looked
// up once.

const rowSelector = (noteId: string) => {
  const id = CSS.escape(noteId);
  return `[data-note="${id}"] [data-nav-item], [data-note-row="${id}"] [data-nav-item]`;
};

let stopWaiting: (() => void) | null = null;
let awaited: string | null = null;
const listeners = new Set<() => void>();

function setAwaited(noteId: string | null) {
  if (awaited === noteId) return;
  awaited = noteId;
  for (const listener of listeners) listener();
}

/** The note whose row the focus waits for, so a list that folds its rows away can draw it. */
export function noteRowAwaited(): string | null {
  return awaited;
}

/** Calls `listener` whenever the awaited row changes; returns the unsubscribe. */
export function subscribeNoteRowAwaited(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/**
 * Puts the focus on the row of `noteId` once the page it goes back to draws it. The wait ends
 * when the row is found, when the user puts the focus anywhere else first, or after a while.
 */
export function focusNoteRowWhenDrawn(noteId: string, doc: Document = document): void {
  stopWaiting?.();
  const tryFocus = () => {
    const row = doc.querySelector<HTMLElement>(rowSelector(noteId));
    if (!row) return false;
    row.focus();
    stop();
    return true;
  };
  const observer = new MutationObserver(() => void tryFocus());
  const onFocusIn = (event: FocusEvent) => {
    if (event.target !== doc.body && !(event.target as Element).matches?.(rowSelector(noteId))) stop();
  };
  const timer = setTimeout(() => stop(), 15_000);
  function stop() {
    observer.disconnect();
    doc.removeEventListener("focusin", onFocusIn, true);
    clearTimeout(timer);
    if (stopWaiting === stop) {
      stopWaiting = null;
      setAwaited(null);
    }
  }
  stopWaiting = stop;
  setAwaited(noteId);
  observer.observe(doc.body, { childList: true, subtree: true });
  doc.addEventListener("focusin", onFocusIn, true);
}
