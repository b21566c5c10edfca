import { AlertTriangle } from "lucide-react";
import { Button } from "@/components/ui/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/components/ui/dialog";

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
    <Dialog open={open} onOpenChange={(next) => !next && !busy && onCancel()}>
      <DialogContent showCloseButton={false}>
        <DialogHeader>
          <DialogTitle>This note changed outside Plumea</DialogTitle>
          <DialogDescription>
            Something else edited this file after you opened it. Saving now would replace those changes, so
            nothing has been written yet.
          </DialogDescription>
        </DialogHeader>
        <div className="flex items-start gap-2 rounded-md border border-border bg-muted/50 p-3 font-mono text-sm break-all">
          <AlertTriangle className="mt-0.5 size-4 shrink-0 text-destructive" aria-hidden />
          {path}
        </div>
        <div className="grid gap-2 text-sm">
          <p>
            <strong>Keep my version</strong> overwrites the file. The version on disk is copied to{" "}
            <code className="rounded bg-muted px-1">.plumea/backups</code> first.
          </p>
          <p>
            <strong>Use the file on disk</strong> reloads the note and discards what is in the editor.
          </p>
        </div>
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={onCancel}>
            Cancel
          </Button>
          <Button variant="outline" disabled={busy} onClick={onUseTheirs}>
            Use the file on disk
          </Button>
          <Button variant="destructive" busy={busy} onClick={onKeepMine}>
            Keep my version
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
