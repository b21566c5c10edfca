import { useCallback, useEffect, useId, useState } from "react";
// Each primitive from its own module: the kit's index would bring the lazy pages' controls
// (the date picker, tabs, switches) into the first screen's script.
import { Button } from "@/components/ui/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/components/ui/dialog";
import { Label } from "@/components/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import {
  foldersInTreeOrder,
  importInputs,
  importWriteFailedToast,
  migrationFailedToast,
  migrationToast,
  nothingReadableToast,
  pickedImportToast,
  pickFailedToast,
  pickImportFiles,
  SOURCE_LABELS,
  useNotes,
  useWorkspace,
  type ImportSelection,
  type ImportToast,
  type Note,
} from "@/lib/storage";

export type ShowToast = (toast: ImportToast) => void;

const MAX_LISTED_TITLES = 8;
// Select items cannot carry an empty value; no folder label starts with "/".
const ROOT_VALUE = "/";
const notesWord = (count: number) => (count === 1 ? "note" : "notes");

/** The one-time offer to import older notes; shown whenever `pendingMigration` is set. */
export function LegacyImportDialog({ onToast = () => undefined }: { onToast?: ShowToast }) {
  const { pendingMigration, runMigration, dismissMigration } = useNotes();
  const [busy, setBusy] = useState(false);
  if (!pendingMigration) return null;
  const { total, titles, found } = pendingMigration;
  const many = total !== 1;

  const run = async () => {
    setBusy(true);
    try {
      const result = await runMigration();
      if (result) onToast(migrationToast(result));
    } catch (error) {
      console.error("Failed to import old notes", error);
      onToast(migrationFailedToast(error));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open onOpenChange={(open) => !open && !busy && dismissMigration()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{`Import ${total} older ${notesWord(total)}?`}</DialogTitle>
          <DialogDescription>
            {`Plumea found ${many ? "notes" : "a note"} in ${found.map((source) => SOURCE_LABELS[source.source]).join(" and ")}. ` +
              `Importing writes ${many ? "them" : "it"} into your workspace folder as Markdown files. Nothing is removed from the old storage.`}
          </DialogDescription>
        </DialogHeader>
        <ul className="max-h-48 overflow-y-auto rounded-md border border-border p-2 font-mono text-sm">
          {titles.slice(0, MAX_LISTED_TITLES).map((title, index) => (
            <li key={index} className="truncate">
              {title}
            </li>
          ))}
          {titles.length > MAX_LISTED_TITLES && (
            <li className="text-muted-foreground">{`and ${titles.length - MAX_LISTED_TITLES} more`}</li>
          )}
        </ul>
        <p className="text-sm text-muted-foreground">
          Everything lands at the top level of your workspace. You can move notes into folders afterwards.
        </p>
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={dismissMigration}>
            Not now
          </Button>
          <Button busy={busy} disabled={busy} onClick={run}>
            {`Import ${notesWord(total)}`}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export interface ImportDestinationDialogProps {
  selection: ImportSelection | null;
  isBusy: boolean;
  onConfirm(folder: string): void;
  onCancel(): void;
}

export function ImportDestinationDialog({
  selection,
  isBusy,
  onConfirm,
  onCancel,
}: ImportDestinationDialogProps) {
  const { scan } = useWorkspace();
  const [folder, setFolder] = useState("");
  const selectId = useId();
  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- a new selection starts at the root again
    setFolder("");
  }, [selection]);
  const readable = selection?.sources.length ?? 0;
  const failed = selection?.failures.length ?? 0;
  const rootName = scan?.root.name ?? "Workspace";
  const folders = scan ? foldersInTreeOrder(scan).map((node) => node.path) : [""];

  return (
    <Dialog open={selection !== null} onOpenChange={(open) => !open && !isBusy && onCancel()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{`Import ${readable} ${readable === 1 ? "file" : "files"}`}</DialogTitle>
          <DialogDescription>
            Each file becomes a new note in the folder you choose. The files you picked are copied and never
            changed.
          </DialogDescription>
        </DialogHeader>
        <div className="max-h-32 overflow-y-auto rounded-md border border-border p-2 text-sm">
          {selection?.sources.map((source) => source.name).join(", ")}
        </div>
        <div className="grid gap-2">
          <Label htmlFor={selectId}>Destination folder</Label>
          <Select
            value={folder === "" ? ROOT_VALUE : folder}
            onValueChange={(value) => setFolder(value === ROOT_VALUE ? "" : value)}
          >
            <SelectTrigger id={selectId}>
              <SelectValue placeholder="Choose a folder" />
            </SelectTrigger>
            <SelectContent>
              {folders.map((label) => (
                <SelectItem key={label} value={label === "" ? ROOT_VALUE : label}>
                  {label === "" ? rootName : `${rootName}/${label}`}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        {failed > 0 && (
          <p role="alert" className="text-sm text-destructive">
            {`${failed} ${failed === 1 ? "file" : "files"} could not be read and will be skipped.`}
          </p>
        )}
        <DialogFooter>
          <Button variant="outline" disabled={isBusy} onClick={onCancel}>
            Cancel
          </Button>
          <Button busy={isBusy} disabled={readable === 0 || isBusy} onClick={() => onConfirm(folder)}>
            Import
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

/**
 * The Markdown import flow: `start()` picks files, the returned dialog props
 * drive `ImportDestinationDialog`, and `onImported` receives the last new note
 * (the caller makes it active and goes to the notes page).
 */
export function useMarkdownImport({
  onToast,
  onImported,
}: {
  onToast: ShowToast;
  onImported(note: Note): void;
}) {
  const { addNotes } = useNotes();
  const [selection, setSelection] = useState<ImportSelection | null>(null);
  const [isBusy, setBusy] = useState(false);

  const start = useCallback(async () => {
    let picked: ImportSelection | null;
    try {
      picked = await pickImportFiles();
    } catch (error) {
      console.error("Failed to read the selected files", error);
      onToast(pickFailedToast(error));
      return;
    }
    if (!picked) return;
    if (picked.sources.length === 0) {
      onToast(nothingReadableToast(picked));
      return;
    }
    setSelection(picked);
  }, [onToast]);

  const onConfirm = useCallback(
    async (folder: string) => {
      if (!selection) return;
      setBusy(true);
      try {
        const outcome = await addNotes(importInputs(selection), folder);
        setSelection(null);
        const last = outcome.created[outcome.created.length - 1];
        if (last) onImported(last);
        onToast(pickedImportToast(selection, outcome, folder));
      } catch (error) {
        console.error("Failed to import Markdown files", error);
        onToast(importWriteFailedToast(error));
      } finally {
        setBusy(false);
      }
    },
    [selection, addNotes, onImported, onToast],
  );

  return {
    start,
    dialogProps: {
      selection,
      isBusy,
      onConfirm,
      onCancel: () => setSelection(null),
    } satisfies ImportDestinationDialogProps,
  };
}
