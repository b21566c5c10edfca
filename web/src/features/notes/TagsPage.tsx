import {
  BlockedFileNotice,
  ConflictCopyNotice,
  UnreadableRecordsNotice,
} from "@/components/storage/storage-notices";
import { useState, type FormEvent } from "react";
import { Pencil, Plus, Trash2 } from "lucide-react";
import { useNavigate } from "react-router";
import { AppLayout } from "@/components/layout/app-layout";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardHeader } from "@/components/ui/card";
import { useConfirm } from "@/components/ui/confirm-dialog";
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
import { useNotes, type Note, type Tag } from "@/lib/storage";

const DEFAULT_COLOR = "#9b87f5";

function TagForm({
  title,
  confirm,
  open,
  name,
  color,
  onName,
  onColor,
  onSubmit,
  onCancel,
}: {
  title: string;
  confirm: string;
  open: boolean;
  name: string;
  color: string;
  onName: (name: string) => void;
  onColor: (color: string) => void;
  onSubmit: () => void;
  onCancel: () => void;
}) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onCancel()}>
      <DialogContent>
        <form onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{title}</DialogTitle>
            <DialogDescription className="sr-only">{title}</DialogDescription>
          </DialogHeader>
          <div className="grid gap-2">
            <Label htmlFor="tag-name">Tag Name</Label>
            <Input
              id="tag-name"
              autoFocus
              placeholder="Enter tag name"
              value={name}
              onChange={(e) => onName(e.target.value)}
            />
          </div>
          <div className="grid gap-2">
            <Label htmlFor="tag-color">Tag Color</Label>
            <div className="flex items-center gap-2">
              <input
                id="tag-color"
                type="color"
                aria-label="Tag Color"
                value={/^#[0-9a-f]{6}$/i.test(color) ? color : DEFAULT_COLOR}
                onChange={(e) => onColor(e.target.value)}
                className="h-9 w-12 cursor-pointer rounded border border-border bg-transparent"
              />
              <Input
                aria-label="Tag color text"
                maxLength={7}
                value={color}
                onChange={(e) => onColor(e.target.value)}
                className="w-28 font-mono"
              />
            </div>
          </div>
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onCancel}>
              Cancel
            </Button>
            <Button type="submit">{confirm}</Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

function TagCard({
  tag,
  notes,
  onEdit,
  onDelete,
  onOpen,
}: {
  tag: Tag;
  notes: Note[];
  onEdit: () => void;
  onDelete: () => void;
  onOpen: (note: Note) => void;
}) {
  return (
    <Card className="gap-0 overflow-hidden py-0">
      <CardHeader
        className="flex flex-row items-center gap-2 px-4 py-3"
        style={{ backgroundColor: `${tag.color}20` }}
      >
        <span aria-hidden className="size-3 rounded-full" style={{ backgroundColor: tag.color }} />
        <h2 className="min-w-0 flex-1 truncate font-semibold">{tag.name}</h2>
        <Button
          variant="ghost"
          size="icon"
          className="size-8"
          aria-label={`Edit tag ${tag.name}`}
          onClick={onEdit}
        >
          <Pencil aria-hidden />
        </Button>
        <Button
          variant="ghost"
          size="icon"
          className="size-8"
          aria-label={`Delete tag ${tag.name}`}
          onClick={onDelete}
        >
          <Trash2 aria-hidden />
        </Button>
      </CardHeader>
      <CardContent className="grid gap-1 px-4 py-3 text-sm">
        <p className="text-muted-foreground">
          {notes.length} {notes.length === 1 ? "note" : "notes"}
        </p>
        {notes.length === 0 ? (
          <p className="text-muted-foreground">No notes with this tag</p>
        ) : (
          <>
            {notes.slice(0, 3).map((note) => (
              <button
                key={note.id}
                type="button"
                className="truncate text-left hover:underline"
                onClick={() => onOpen(note)}
              >
                {note.title || "Untitled"}
              </button>
            ))}
            {notes.length > 3 ? <p className="text-muted-foreground">+{notes.length - 3} more</p> : null}
          </>
        )}
      </CardContent>
    </Card>
  );
}

/** The tag list: create, edit and delete tags, and the notes that carry each. */
export function TagsPage() {
  const { tags, notes, addTag, updateTag, deleteTag, setActiveNote } = useNotes();
  const navigate = useNavigate();
  const [createOpen, setCreateOpen] = useState(false);
  const [editing, setEditing] = useState<Tag | null>(null);
  const [name, setName] = useState("");
  const [color, setColor] = useState(DEFAULT_COLOR);
  const confirmation = useConfirm();

  const resetFields = () => {
    setName("");
    setColor(DEFAULT_COLOR);
  };
  const create = () => {
    if (name.trim() === "") return;
    addTag({ name, color });
    resetFields();
    setCreateOpen(false);
  };
  const saveEdit = () => {
    if (!editing || name.trim() === "") return;
    updateTag(editing.id, { name, color });
    resetFields();
    setEditing(null);
  };
  const remove = async (tag: Tag) => {
    if (
      await confirmation.ask("Are you sure you want to delete this tag? It will be removed from all notes.")
    )
      void deleteTag(tag.id);
  };
  const open = (note: Note) => {
    setActiveNote(note);
    void navigate("/");
  };

  return (
    <AppLayout>
      <div className="h-full overflow-y-auto p-4 md:p-6">
        <div className="mb-4 flex items-center justify-between">
          <h1 className="text-2xl font-bold">Tags</h1>
          <Button onClick={() => setCreateOpen(true)}>
            <Plus aria-hidden /> New Tag
          </Button>
        </div>
        <div className="mb-4 empty:hidden">
          <BlockedFileNotice group="notes-bundle" changes="tag changes" />
          <ConflictCopyNotice group="notes-bundle" />
          <UnreadableRecordsNotice kinds={["tag"]} />
        </div>
        {tags.length === 0 ? (
          <div className="flex flex-col items-center gap-3 py-12 text-muted-foreground">
            <p>No tags created yet</p>
            <Button onClick={() => setCreateOpen(true)}>Create First Tag</Button>
          </div>
        ) : (
          <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
            {tags.map((tag) => (
              <TagCard
                key={tag.id}
                tag={tag}
                notes={notes.filter((note) => note.tags.some((t) => t.id === tag.id))}
                onEdit={() => {
                  setName(tag.name);
                  setColor(tag.color);
                  setEditing(tag);
                }}
                onDelete={() => void remove(tag)}
                onOpen={open}
              />
            ))}
          </div>
        )}
      </div>
      <TagForm
        title="Create New Tag"
        confirm="Create Tag"
        open={createOpen}
        name={name}
        color={color}
        onName={setName}
        onColor={setColor}
        onSubmit={create}
        onCancel={() => setCreateOpen(false)}
      />
      <TagForm
        title="Edit Tag"
        confirm="Save Changes"
        open={editing !== null}
        name={name}
        color={color}
        onName={setName}
        onColor={setColor}
        onSubmit={saveEdit}
        onCancel={() => setEditing(null)}
      />
      {confirmation.element}
    </AppLayout>
  );
}
