import { readableName, type NoteFailure } from "@/lib/storage";

/**
 * A quiet line under the list when some notes could not be read; the names and the
 * reasons open on demand.
 */
export function ReadFailures({
  summary,
  failures,
}: {
  /** The store's text for the failures ("2 notes could not be read."). */
  summary: string | null;
  failures: readonly NoteFailure[];
}) {
  if (failures.length === 0 || !summary) return null;
  return (
    <details className="border-t border-border px-3 py-1.5 text-xs text-muted-foreground">
      <summary className="cursor-pointer select-none">{summary}</summary>
      <ul aria-label="Notes that could not be read" className="mt-1 max-h-40 space-y-1 overflow-y-auto">
        {failures.map((failure) => (
          <li key={failure.path} className="break-words">
            <span className="font-medium text-foreground">{readableName(failure.path)}</span>:{" "}
            {failure.message}
          </li>
        ))}
      </ul>
    </details>
  );
}
