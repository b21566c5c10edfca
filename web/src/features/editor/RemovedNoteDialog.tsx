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

/** Asked when the open note's file was deleted elsewhere (another device, a file manager). */
export function RemovedNoteDialog({
  open,
  path,
  busy,
  onKeep,
  onLetGo,
}: {
  open: boolean;
  path: string;
  busy: boolean;
  onKeep: () => void;
  onLetGo: () => void;
}) {
  return (
    <Dialog open={open}>
      <DialogContent showCloseButton={false} onEscapeKeyDown={(event) => event.preventDefault()}>
        <DialogHeader>
          <DialogTitle>This note was removed outside Plumea</DialogTitle>
          <DialogDescription>
            Something else deleted this file after you opened it, so nothing has been written.
          </DialogDescription>
        </DialogHeader>
        <div className="flex items-start gap-2 rounded-md border border-border bg-muted/50 p-3 font-mono text-sm break-all">
          <AlertTriangle className="mt-0.5 size-4 shrink-0 text-destructive" aria-hidden />
          {path}
        </div>
        <div className="grid gap-2 text-sm">
          <p>
            <strong>Keep the note</strong> writes it again with the text in the editor and everything else its
            file held.
          </p>
          <p>
            <strong>Let it go</strong> closes the note and leaves the file deleted.
          </p>
        </div>
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={onLetGo}>
            Let it go
          </Button>
          <Button busy={busy} onClick={onKeep}>
            Keep the note
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
