import { Button } from "@/components/ui/button";
import { unreadableText, useFileSystem, useNotes, type BlockGroup, type RecordKind } from "@/lib/storage";

const NOTICE = "rounded-md border border-destructive/50 bg-destructive/10 p-3 text-sm";

/** Shown on a page whose saves wait because a file they write exists but could not be read. */
export function BlockedFileNotice({
  group,
  changes,
  className,
}: {
  group: BlockGroup;
  changes: string;
  className?: string;
}) {
  const { blockedFiles } = useFileSystem();
  const blocked = blockedFiles.find((file) => file.group === group);
  if (!blocked) return null;
  return (
    <p role="alert" className={className ? `${NOTICE} ${className}` : NOTICE}>
      {blocked.file} could not be read, so {changes} are not saved until it loads: {blocked.reason}
    </p>
  );
}

/**
 * Shown on a page whose data file has a conflicting copy beside it (a sync engine's, or Plumea's
 * own) holding versions the page could not merge on its own.
 */
export function ConflictCopyNotice({ group, className }: { group: BlockGroup; className?: string }) {
  const { conflictCopies, mergeConflictCopy, dismissConflictCopy } = useFileSystem();
  const copies = conflictCopies.filter((copy) => copy.group === group);
  if (copies.length === 0) return null;
  return (
    <>
      {copies.map((copy) => (
        <div
          key={copy.copy}
          role="alert"
          className={`${NOTICE} flex items-start justify-between gap-2 ${className ?? ""}`}
        >
          <span>
            {copy.copy} is a conflicting copy of {copy.main}: {copy.differing} of its records differ from this
            device&apos;s. Merge keeps both versions; Dismiss leaves the copy in the folder.
          </span>
          <span className="flex shrink-0 gap-2">
            <Button size="sm" onClick={() => void mergeConflictCopy(copy.copy).catch(() => undefined)}>
              Merge
            </Button>
            <Button variant="outline" size="sm" onClick={() => dismissConflictCopy(copy.copy)}>
              Dismiss
            </Button>
          </span>
        </div>
      ))}
    </>
  );
}

/** Shown where notes are edited once a moved note's old file could not be removed. */
export function NotesWarningNotice() {
  const { notesWarning, dismissNotesWarning } = useNotes();
  if (!notesWarning) return null;
  return (
    <div role="alert" className={`${NOTICE} m-2 flex items-start justify-between gap-2`}>
      <span>{notesWarning}</span>
      <Button variant="outline" size="sm" onClick={dismissNotesWarning}>
        Dismiss
      </Button>
    </div>
  );
}

/**
 * A quiet line on a page whose data file holds records that are not of their shape: they are left
 * out of the page and kept in the file as they are.
 */
export function UnreadableRecordsNotice({
  kinds,
  className,
}: {
  kinds: readonly RecordKind[];
  className?: string;
}) {
  const { unreadableRecords } = useFileSystem();
  const lines = kinds.flatMap((kind) => {
    const count = unreadableRecords[kind] ?? 0;
    return count > 0 ? [unreadableText(kind, count)] : [];
  });
  if (lines.length === 0) return null;
  return (
    <p role="status" className={`text-xs text-muted-foreground ${className ?? ""}`}>
      {lines.join(" ")}
    </p>
  );
}
