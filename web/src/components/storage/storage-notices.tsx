import { Button } from "@/components/ui/button";
import { useFileSystem, useNotes, type BlockGroup } from "@/lib/storage";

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
