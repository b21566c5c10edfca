import { useEffect, useState, type FormEvent } from "react";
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
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { toast } from "@/components/ui/use-toast";
import type { DeletionPreview } from "@/lib/bridge";
import { messageOr, useWorkspace } from "@/lib/storage";
import type { FolderAction } from "./FolderRow";
import { deletionSummary, displayLabel, moveDestinations } from "./labels";
import { lastComponent } from "./noteTree";

/** Sent after a folder got a new label (`to`) or was deleted (`to` null), for pages that show a note inside it. */
export const FOLDER_CHANGED_EVENT = "plumea:folder-changed";
export interface FolderChangedDetail {
  from: string;
  to: string | null;
}

function announceFolderChange(from: string, to: string | null) {
  window.dispatchEvent(new CustomEvent<FolderChangedDetail>(FOLDER_CHANGED_EVENT, { detail: { from, to } }));
}

/** Select items need a non-empty value; the root travels under this stand-in. */
const ROOT_VALUE = "\u0000root";

const TEXTS = {
  create: { title: "New folder", confirm: "Create folder", toast: "Folder created" },
  rename: { title: "Rename", confirm: "Rename", toast: "Renamed" },
  move: { title: "Move folder", confirm: "Move folder", toast: "Folder moved" },
  delete: { title: "Delete folder", confirm: "Delete folder", toast: "Folder deleted" },
} as const;

export function FolderActionDialog({
  action,
  onClose,
}: {
  action: FolderAction | null;
  onClose: () => void;
}) {
  const workspace = useWorkspace();
  const { scan, previewDeletion } = workspace;
  const [name, setName] = useState("");
  const [destination, setDestination] = useState<string | null>(null);
  const [preview, setPreview] = useState<DeletionPreview | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [shown, setShown] = useState<FolderAction | null>(null);

  // Each new action starts afresh.
  if (action !== shown) {
    setShown(action);
    setError(null);
    setPreview(null);
    setBusy(false);
    setDestination(null);
    setName(action?.kind === "rename" ? lastComponent(action.path) : "");
  }

  useEffect(() => {
    if (action?.kind !== "delete") return;
    let current = true;
    void previewDeletion(action.path).then((answer) => {
      if (current) setPreview(answer);
    });
    return () => {
      current = false;
    };
  }, [action, previewDeletion]);

  if (!action) return null;
  const texts = TEXTS[action.kind];
  const path = action.kind === "create" ? action.parentPath : action.path;
  const label = displayLabel(scan, path);
  const destinations = action.kind === "move" ? moveDestinations(scan, action.path) : [];
  const needsName = action.kind === "create" || action.kind === "rename";
  const canConfirm =
    !busy && (needsName ? name.trim() !== "" : action.kind === "move" ? destination !== null : true);

  const run = async () => {
    if (!canConfirm) return;
    setBusy(true);
    setError(null);
    try {
      if (action.kind === "create") await workspace.createDirectory(action.parentPath, name);
      else if (action.kind === "rename")
        announceFolderChange(action.path, await workspace.renameEntry(action.path, name));
      else if (action.kind === "move")
        announceFolderChange(action.path, await workspace.moveEntry(action.path, destination ?? ""));
      else {
        await workspace.deleteEntry(action.path);
        announceFolderChange(action.path, null);
      }
      toast({ title: texts.toast });
      onClose();
    } catch (failure) {
      setError(messageOr(failure, "That action failed."));
    } finally {
      setBusy(false);
    }
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void run();
  };

  const description = {
    create: `A new folder inside ${label}.`,
    rename: `Renaming ${label} on disk.`,
    move: `Moving ${label} moves the real folder and everything in it.`,
    delete: `This deletes ${label} from disk. It cannot be undone from inside Plumea.`,
  }[action.kind];

  return (
    <Dialog open onOpenChange={(open) => !open && !busy && onClose()}>
      <DialogContent>
        <form onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{texts.title}</DialogTitle>
            <DialogDescription>{description}</DialogDescription>
          </DialogHeader>
          {needsName ? (
            <div className="grid gap-2">
              <Label htmlFor="folder-action-name">Name</Label>
              <Input
                id="folder-action-name"
                autoFocus
                placeholder="Project notes"
                value={name}
                onChange={(event) => setName(event.target.value)}
              />
            </div>
          ) : null}
          {action.kind === "move" ? (
            destinations.length === 0 ? (
              <p className="text-sm text-muted-foreground">There is nowhere else to move this folder yet.</p>
            ) : (
              <div className="grid gap-2">
                <Label htmlFor="folder-action-destination">Destination</Label>
                <Select
                  value={destination === null ? "" : destination || ROOT_VALUE}
                  onValueChange={(value) => setDestination(value === ROOT_VALUE ? "" : value)}
                >
                  <SelectTrigger id="folder-action-destination" aria-label="Destination">
                    <SelectValue placeholder="Choose a folder" />
                  </SelectTrigger>
                  <SelectContent>
                    {destinations.map((folder) => (
                      <SelectItem key={folder || ROOT_VALUE} value={folder || ROOT_VALUE}>
                        {displayLabel(scan, folder)}
                      </SelectItem>
                    ))}
                  </SelectContent>
                </Select>
              </div>
            )
          ) : null}
          {action.kind === "delete" ? (
            <div
              className="rounded-md border border-border bg-muted/50 p-3 text-sm"
              data-testid="deletion-preview"
            >
              {preview
                ? `Contains ${deletionSummary(preview.fileCount, preview.directoryCount)}.`
                : "Checking what this folder contains..."}
            </div>
          ) : null}
          {error ? (
            <p role="alert" className="flex items-start gap-2 text-sm text-destructive">
              <AlertTriangle className="mt-0.5 size-4 shrink-0" aria-hidden />
              {error}
            </p>
          ) : null}
          <DialogFooter>
            <Button type="button" variant="outline" disabled={busy} onClick={onClose}>
              Cancel
            </Button>
            <Button
              type="submit"
              variant={action.kind === "delete" ? "destructive" : "default"}
              disabled={!canConfirm}
              busy={busy}
            >
              {texts.confirm}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
