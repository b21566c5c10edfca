import { notesLoadText, useNotes, useNotesLoadCount } from "@/lib/storage";

/**
 * A quiet line under the list while the listed notes' texts are still being read, so a search
 * that misses a word in them is not taken for the last word. Its own component, so the
 * count's updates redraw only this line.
 */
export function BodiesProgress() {
  const { notesLoadProgress } = useNotes();
  const count = useNotesLoadCount(notesLoadProgress);
  if (!count || count.total === 0) return null;
  return (
    <p role="status" className="border-t border-border px-3 py-1.5 text-xs text-muted-foreground tabular-nums">
      {notesLoadText(count)}
    </p>
  );
}
