import { useState, type FormEvent } from "react";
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
import { noteFileName, uniqueNotePath, useNotes, useWorkspace } from "@/lib/storage";
import { displayLabel, folderLabels } from "@/features/folders";

const ROOT_VALUE = "\u0000root";

export function SaveCopyDialog({
  open,
  initialTitle,
  initialDirectory,
  isBusy,
  onConfirm,
  onCancel,
}: {
  open: boolean;
  initialTitle: string;
  initialDirectory: string;
  isBusy: boolean;
  onConfirm: (folder: string, title: string) => void;
  onCancel: () => void;
}) {
  const { scan } = useWorkspace();
  const { notes } = useNotes();
  const [title, setTitle] = useState(initialTitle);
  const [folder, setFolder] = useState(initialDirectory);
  const [wasOpen, setWasOpen] = useState(false);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) {
      setTitle(initialTitle);
      setFolder(initialDirectory);
    }
  }

  const trimmed = title.trim();
  const planned = trimmed
    ? uniqueNotePath(
        folder,
        trimmed,
        notes.map((note) => note.path),
      )
    : "";
  const plain = `${folder ? `${folder}/` : ""}${noteFileName(trimmed)}.md`;
  const canConfirm = trimmed !== "" && !isBusy;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (canConfirm) onConfirm(folder, trimmed);
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !next && !isBusy && onCancel()}>
      <DialogContent
        onEscapeKeyDown={(event) => isBusy && event.preventDefault()}
        onPointerDownOutside={(event) => isBusy && event.preventDefault()}
      >
        <form onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>Save a copy</DialogTitle>
            <DialogDescription>
              This writes a new note and leaves the original file exactly as it is. The editor moves to the
              copy once it is saved.
            </DialogDescription>
          </DialogHeader>
          <div className="grid gap-2">
            <Label htmlFor="save-copy-title">Title</Label>
            <Input
              id="save-copy-title"
              autoFocus
              maxLength={120}
              value={title}
              onChange={(e) => setTitle(e.target.value)}
            />
          </div>
          <div className="grid gap-2">
            <Label htmlFor="save-copy-folder">Folder</Label>
            <Select
              value={folder || ROOT_VALUE}
              onValueChange={(value) => setFolder(value === ROOT_VALUE ? "" : value)}
            >
              <SelectTrigger id="save-copy-folder" aria-label="Folder">
                <SelectValue placeholder="Choose a folder" />
              </SelectTrigger>
              <SelectContent>
                {folderLabels(scan).map((label) => (
                  <SelectItem key={label || ROOT_VALUE} value={label || ROOT_VALUE}>
                    {displayLabel(scan, label)}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          {trimmed ? (
            <div className="grid gap-1 text-sm">
              <p>
                Saves as <span className="font-mono">{displayLabel(scan, planned)}</span>
              </p>
              {planned !== plain ? (
                <p className="text-muted-foreground">
                  A note with that name is already in this folder, so the copy gets a number. Nothing is
                  overwritten.
                </p>
              ) : null}
            </div>
          ) : null}
          <DialogFooter>
            <Button type="button" variant="outline" disabled={isBusy} onClick={onCancel}>
              Cancel
            </Button>
            <Button type="submit" disabled={!canConfirm} busy={isBusy}>
              Save copy
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
