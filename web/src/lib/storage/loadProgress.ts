import { useSyncExternalStore } from "react";

export interface NotesLoadCount {
  done: number;
  total: number;
}

/**
 * How far the current note load has come, for the progress line. Updates reach
 * subscribers a few times a second at most, so a fast load does not redraw the
 * page for every batch; the end of a load (null) is passed on at once.
 */
export interface NotesLoadProgress {
  subscribe(listener: () => void): () => void;
  current(): NotesLoadCount | null;
  report(count: NotesLoadCount | null): void;
}

export const PROGRESS_INTERVAL_MS = 250;

export function createNotesLoadProgress(intervalMs = PROGRESS_INTERVAL_MS): NotesLoadProgress {
  const listeners = new Set<() => void>();
  let shown: NotesLoadCount | null = null;
  let latest: NotesLoadCount | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let lastShown = -Infinity;

  const show = () => {
    timer = null;
    lastShown = Date.now();
    shown = latest;
    listeners.forEach((listener) => listener());
  };

  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    current: () => shown,
    report(count) {
      latest = count;
      if (count === null) {
        if (timer !== null) clearTimeout(timer);
        if (shown !== null) show();
        else timer = null;
        return;
      }
      if (timer !== null) return;
      const wait = lastShown + intervalMs - Date.now();
      if (wait <= 0) show();
      else timer = setTimeout(show, wait);
    },
  };
}

export function useNotesLoadCount(progress: NotesLoadProgress): NotesLoadCount | null {
  return useSyncExternalStore(progress.subscribe, progress.current, progress.current);
}

const counts = new Intl.NumberFormat("en-US");

/** "Reading notes… 3,400 of 10,000" */
export function notesLoadText(count: NotesLoadCount): string {
  return `Reading notes… ${counts.format(count.done)} of ${counts.format(count.total)}`;
}
