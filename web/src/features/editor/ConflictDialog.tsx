import { Button } from "@/components/ui/button";
import { OutsideChangeDialog } from "./OutsideChangeDialog";

export function ConflictDialog({
  open,
  path,
  busy,
  onCancel,
  onUseTheirs,
  onKeepMine,
}: {
  open: boolean;
  path: string;
  busy: boolean;
  onCancel: () => void;
  onUseTheirs: () => void;
  onKeepMine: () => void;
}) {
  return (
    <OutsideChangeDialog
      open={open}
      onOpenChange={(next) => !next && !busy && onCancel()}
      title="This note changed outside Plumea"
      description="Something else edited this file after you opened it. Saving now would replace those changes, so nothing has been written yet."
      path={path}
      choices={
        <>
          <p>
            <strong>Keep my version</strong> overwrites the file. The version on disk is copied to{" "}
            <code className="rounded bg-muted px-1">.plumea/backups</code> first.
          </p>
          <p>
            <strong>Use the file on disk</strong> reloads the note and discards what is in the editor.
          </p>
        </>
      }
      actions={
        <>
          <Button variant="outline" disabled={busy} onClick={onCancel}>
            Cancel
          </Button>
          <Button variant="outline" disabled={busy} onClick={onUseTheirs}>
            Use the file on disk
          </Button>
          <Button variant="destructive" busy={busy} onClick={onKeepMine}>
            Keep my version
          </Button>
        </>
      }
    />
  );
}
