import { Button } from "@/components/ui/button";
import { OutsideChangeDialog } from "./OutsideChangeDialog";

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
    <OutsideChangeDialog
      open={open}
      onEscapeKeyDown={(event) => event.preventDefault()}
      title="This note was removed outside Plumea"
      description="Something else deleted this file after you opened it, so nothing has been written."
      path={path}
      choices={
        <>
          <p>
            <strong>Keep the note</strong> writes it again with the text in the editor and everything else its
            file held.
          </p>
          <p>
            <strong>Let it go</strong> closes the note and leaves the file deleted.
          </p>
        </>
      }
      actions={
        <>
          <Button variant="outline" disabled={busy} onClick={onLetGo}>
            Let it go
          </Button>
          <Button busy={busy} onClick={onKeep}>
            Keep the note
          </Button>
        </>
      }
    />
  );
}
