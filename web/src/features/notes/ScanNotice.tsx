import { TRUNCATED_TEXT } from "@/lib/storage";

/**
 * A quiet line under the list while the scan left folders out: their notes are missing from
 * the list, and the user would otherwise never learn why.
 */
export function ScanNotice({ truncated }: { truncated: boolean }) {
  if (!truncated) return null;
  return (
    <p role="status" className="border-t border-border px-3 py-1.5 text-xs text-muted-foreground">
      {TRUNCATED_TEXT}
    </p>
  );
}
