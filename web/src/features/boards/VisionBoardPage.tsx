import {
  BlockedFileNotice,
  ConflictCopyNotice,
  UnreadableRecordsNotice,
} from "@/components/storage/storage-notices";
import { useMemo, useState, type FormEvent } from "react";
import { Plus } from "lucide-react";
import { AppLayout } from "@/components/layout/app-layout";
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
import { usePublishWorkspaceFocus } from "@/lib/focus";
import { useNotes } from "@/lib/storage";
import { cn } from "@/lib/utils";
import { VisionBoardCanvas } from "./VisionBoardCanvas";

function CreateBoardDialog({
  open,
  onOpenChange,
  onCreate,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onCreate: (name: string) => Promise<void>;
}) {
  const [name, setName] = useState("");
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === "") return;
    await onCreate(name);
    setName("");
    onOpenChange(false);
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <form onSubmit={(event) => void submit(event)} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>Create New Vision Board</DialogTitle>
            <DialogDescription className="sr-only">Create New Vision Board</DialogDescription>
          </DialogHeader>
          <Input
            autoFocus
            aria-label="Vision Board Name"
            placeholder="Vision Board Name"
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
          <DialogFooter>
            <Button type="button" variant="outline" onClick={() => onOpenChange(false)}>
              Cancel
            </Button>
            <Button type="submit">Create</Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

export function VisionBoardPage() {
  const { visionBoards, addVisionBoard } = useNotes();
  // The selection keeps its id: a reloaded board list may no longer hold it, and then the first
  // board is shown until it does again (the folder's boards arrive after the page's first draw,
  // and their ids need not be the built-in board's).
  const [selectedId, setSelectedId] = useState<string | null>(() => visionBoards[0]?.id ?? null);
  const shownId = visionBoards.some((board) => board.id === selectedId)
    ? selectedId
    : (visionBoards[0]?.id ?? null);
  const [creating, setCreating] = useState(false);
  // The assistant reads the shown board when the user asks about "this board".
  const focus = useMemo(
    () => (shownId === null ? null : { kind: "vision-board" as const, boardId: shownId }),
    [shownId],
  );
  usePublishWorkspaceFocus(focus);

  const create = async (name: string) => {
    const board = await addVisionBoard({ name });
    setSelectedId(board.id);
  };

  return (
    <AppLayout>
      <div className="flex h-full flex-col gap-4 overflow-auto p-4 sm:p-6">
        <div className="flex flex-wrap items-center justify-between gap-2">
          <h1 className="text-2xl font-semibold">Vision Board</h1>
          <Button onClick={() => setCreating(true)}>
            <Plus aria-hidden="true" />
            New Vision Board
          </Button>
        </div>
        <BlockedFileNotice group="notes-bundle" changes="board changes" />
        <ConflictCopyNotice group="notes-bundle" />
        <UnreadableRecordsNotice kinds={["board", "boardItem"]} />
        <div role="group" aria-label="Vision boards" className="flex gap-2 overflow-x-auto pb-1">
          {visionBoards.map((board) => (
            <Button
              key={board.id}
              variant={board.id === shownId ? "default" : "outline"}
              size="sm"
              aria-pressed={board.id === shownId}
              className={cn("shrink-0")}
              onClick={() => setSelectedId(board.id)}
            >
              {board.name}
            </Button>
          ))}
        </div>
        {shownId !== null ? <VisionBoardCanvas key={shownId} boardId={shownId} /> : null}
        <CreateBoardDialog open={creating} onOpenChange={setCreating} onCreate={create} />
      </div>
    </AppLayout>
  );
}
