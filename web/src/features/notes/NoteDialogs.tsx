import { useEffect, useRef, useState, type FormEvent, type ReactNode, type RefObject } from "react";
import { AlertTriangle } from "lucide-react";
import { focusNoteRowWhenDrawn } from "@/components/layout/note-row-return";
import { Button } from "@/components/ui/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { toast } from "@/components/ui/use-toast";
import { displayLabel, folderLabels, folderOfPath } from "@/features/folders";
import {
  isNoteConflictError,
  messageOr,
  noteFileName,
  useNotes,
  useWorkspace,
  type Note,
} from "@/lib/storage";

const ROOT_VALUE = "\u0000root";

interface NoteDialogProps {
  note: Note | null;
  onClose: () => void;
}

/** Busy and failure handling shared by the three note dialogs; a failure keeps the dialog open. */
function useNoteAction(onClose: () => void) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = async (action: () => Promise<void>, fixed: string) => {
    setBusy(true);
    setError(null);
    try {
      await action();
      onClose();
    } catch (failure) {
      setError(messageOr(failure, fixed));
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, setError, run };
}

function Failure({ error }: { error: string | null }) {
  return error ? (
    <p role="alert" className="flex items-start gap-2 text-sm text-destructive">
      <AlertTriangle aria-hidden className="mt-0.5 size-4 shrink-0" />
      {error}
    </p>
  ) : null;
}

/** The list row of the note now at `path`, once the list shows it. */
const rowOfNote = (path: string | null) =>
  path === null
    ? null
    : document.querySelector<HTMLElement>(`[data-note="${CSS.escape(path)}"] [data-nav-item]`);

/**
 * Where the focus goes once the dialog has changed the note: its row, or, when the list has not
 * drawn that row (it landed far from the view), the row as soon as the list draws it. Until then
 * the focus takes the dialog's usual way back.
 */
function rowOfLandedNote(path: string | null): HTMLElement | null {
  const row = rowOfNote(path);
  // Started after the usual return has put the focus down, which would otherwise end the wait.
  if (!row && path !== null) queueMicrotask(() => focusNoteRowWhenDrawn(path));
  return row;
}

/**
 * Holds where the shown note landed; each note the dialog opens for starts with nowhere. Closing
 * (no note) keeps it: the dialog's focus return asks for it after the close.
 */
function useLandedAt(note: Note | null) {
  const landedAt = useRef<string | null>(null);
  useEffect(() => {
    if (note) landedAt.current = null;
  }, [note]);
  return landedAt;
}

function Frame({
  open,
  busy,
  onClose,
  landedAt,
  children,
}: {
  open: boolean;
  busy: boolean;
  onClose: () => void;
  /** Where the note is after the dialog's change: the focus goes to its row, not the old one. */
  landedAt?: RefObject<string | null>;
  children: ReactNode;
}) {
  return (
    <Dialog open={open} onOpenChange={(next) => !next && !busy && onClose()}>
      <DialogContent returnFocusTo={landedAt ? () => rowOfLandedNote(landedAt.current) : undefined}>
        {children}
      </DialogContent>
    </Dialog>
  );
}

export function RenameNoteDialog({ note, onClose }: NoteDialogProps) {
  const { updateNote, reloadNote } = useNotes();
  const action = useNoteAction(onClose);
  const [title, setTitle] = useState("");
  const [shown, setShown] = useState<Note | null>(null);
  const [stale, setStale] = useState(false);
  const landedAt = useLandedAt(note);
  if (note !== shown) {
    setShown(note);
    setStale(false);
    if (note) {
      setTitle(note.title);
      action.setError(null);
    }
  }
  const trimmed = title.trim();
  const fileName = `${noteFileName(trimmed)}.md`;
  const canConfirm = trimmed !== "" && trimmed !== note?.title && !action.busy;

  const rename = (fromDisk: boolean) => {
    if (!note) return;
    setStale(false);
    void action.run(async () => {
      try {
        // The file as it is now replaces what the page held for it; the rename then moves that text.
        if (fromDisk) await reloadNote(note.id);
        const renamed = await updateNote(note.id, { title: trimmed });
        landedAt.current = renamed?.path ?? null;
        toast({
          title: "Note renamed",
          description: renamed ? `Now at ${renamed.path}.` : "The note was renamed.",
        });
      } catch (failure) {
        if (isNoteConflictError(failure)) setStale(true);
        throw failure;
      }
    }, "That note could not be renamed.");
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (canConfirm) rename(false);
  };

  return (
    <Frame open={note !== null} busy={action.busy} onClose={onClose} landedAt={landedAt}>
      <form onSubmit={submit} className="grid gap-4">
        <DialogHeader>
          <DialogTitle>Rename note</DialogTitle>
          <DialogDescription>
            A note&apos;s title is its file name, so this renames the Markdown file too. Its folder, tags,
            pin, and star stay as they are.
          </DialogDescription>
        </DialogHeader>
        <div className="grid gap-2">
          <Label htmlFor="rename-note-title">Title</Label>
          <Input
            id="rename-note-title"
            autoFocus
            maxLength={120}
            value={title}
            onChange={(e) => setTitle(e.target.value)}
          />
        </div>
        {trimmed ? (
          <div className="grid gap-1 text-sm">
            <p>
              Saves as <span className="font-mono">{fileName}</span>
            </p>
            {noteFileName(trimmed) !== trimmed ? (
              <p className="text-muted-foreground">
                Some characters cannot be used in a file name, so they were removed.
              </p>
            ) : null}
          </div>
        ) : null}
        <Failure error={action.error} />
        {stale ? (
          <p className="text-sm text-muted-foreground">
            <strong>Use the file on disk</strong> reads the note again and renames it with the text it has
            now.
          </p>
        ) : null}
        <DialogFooter>
          <Button type="button" variant="outline" disabled={action.busy} onClick={onClose}>
            Cancel
          </Button>
          {stale ? (
            <Button type="button" variant="outline" disabled={action.busy} onClick={() => rename(true)}>
              Use the file on disk
            </Button>
          ) : null}
          <Button type="submit" disabled={!canConfirm} busy={action.busy}>
            Rename note
          </Button>
        </DialogFooter>
      </form>
    </Frame>
  );
}

export function MoveNoteDialog({ note, onClose }: NoteDialogProps) {
  const { moveNote } = useNotes();
  const { scan, revealPath } = useWorkspace();
  const action = useNoteAction(onClose);
  const [destination, setDestination] = useState<string | null>(null);
  const [shown, setShown] = useState<Note | null>(null);
  const landedAt = useLandedAt(note);
  if (note !== shown) {
    setShown(note);
    setDestination(null);
    action.setError(null);
  }
  const current = note ? folderOfPath(note.path) : "";
  const choices = folderLabels(scan).filter((label) => label !== current);

  const confirm = () => {
    if (!note || destination === null || action.busy) return;
    void action.run(async () => {
      const moved = await moveNote(note.id, destination);
      landedAt.current = moved?.path ?? null;
      // The note stays in view: its new folder (and every folder above it) opens in the tree.
      if (moved) revealPath(moved.path);
      toast({ title: "Note moved", description: moved ? `Now at ${moved.path}.` : "The note was moved." });
    }, "That note could not be moved.");
  };

  return (
    <Frame open={note !== null} busy={action.busy} onClose={onClose} landedAt={landedAt}>
      <DialogHeader>
        <DialogTitle>Move note</DialogTitle>
        <DialogDescription>
          This moves the Markdown file into another folder in your workspace. Its tags, pin, and star stay as
          they are.
        </DialogDescription>
      </DialogHeader>
      <p className="text-sm">
        From <span className="font-mono">{note ? displayLabel(scan, note.path) : ""}</span>
      </p>
      {choices.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          There is nowhere else to put this note yet. Create a folder first.
        </p>
      ) : (
        <div className="grid gap-2">
          <Label htmlFor="move-note-destination">Destination folder</Label>
          <Select
            value={destination === null ? "" : destination || ROOT_VALUE}
            onValueChange={(value) => setDestination(value === ROOT_VALUE ? "" : value)}
          >
            <SelectTrigger id="move-note-destination" aria-label="Destination folder">
              <SelectValue placeholder="Choose a folder" />
            </SelectTrigger>
            <SelectContent>
              {choices.map((label) => (
                <SelectItem key={label || ROOT_VALUE} value={label || ROOT_VALUE}>
                  {displayLabel(scan, label)}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
      )}
      <Failure error={action.error} />
      <DialogFooter>
        <Button type="button" variant="outline" disabled={action.busy} onClick={onClose}>
          Cancel
        </Button>
        <Button
          type="button"
          disabled={destination === null || action.busy}
          busy={action.busy}
          onClick={confirm}
        >
          Move note
        </Button>
      </DialogFooter>
    </Frame>
  );
}

export function DeleteNoteDialog({ note, onClose }: NoteDialogProps) {
  const { deleteNote } = useNotes();
  const action = useNoteAction(onClose);
  const [shown, setShown] = useState<Note | null>(null);
  if (note !== shown) {
    setShown(note);
    action.setError(null);
  }
  const confirm = () => {
    if (!note || action.busy) return;
    void action.run(async () => {
      await deleteNote(note.id);
      toast({ title: "Note deleted", description: `${note.path} was removed.` });
    }, "That note could not be deleted.");
  };
  return (
    <Frame open={note !== null} busy={action.busy} onClose={onClose}>
      <DialogHeader>
        <DialogTitle>Delete this note?</DialogTitle>
        <DialogDescription>
          This deletes the file from your workspace folder. Plumea cannot undo it.
        </DialogDescription>
      </DialogHeader>
      <div className="flex items-start gap-2 rounded-md border border-border bg-muted/50 p-3 font-mono text-sm break-all">
        <AlertTriangle aria-hidden className="mt-0.5 size-4 shrink-0 text-destructive" />
        {note?.path}
      </div>
      <Failure error={action.error} />
      <DialogFooter>
        <Button type="button" variant="outline" disabled={action.busy} onClick={onClose}>
          Cancel
        </Button>
        <Button type="button" variant="destructive" busy={action.busy} onClick={confirm}>
          Delete note
        </Button>
      </DialogFooter>
    </Frame>
  );
}
