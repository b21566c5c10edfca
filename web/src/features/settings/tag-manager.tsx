import { useMemo, useState } from "react";
import { Save, Trash2 } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { useConfirm } from "@/components/ui/confirm-dialog";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Separator } from "@/components/ui/separator";
import { toast } from "@/components/ui/use-toast";
import { useNotes } from "@/lib/storage";
import { countNotesPerTag, isHexColor, withHash } from "./tag-rules";

const NEW_TAG_COLOR = "#9b87f5";

interface EditableTag {
  id: string;
  name: string;
  color: string;
}

const editableCopy = (tags: EditableTag[]): EditableTag[] =>
  tags.map(({ id, name, color }) => ({ id, name, color }));

function ColorField({
  value,
  onChange,
  label,
  id,
}: {
  value: string;
  onChange: (value: string) => void;
  label: string;
  id: string;
}) {
  return (
    <div className="flex items-center gap-2">
      <input
        id={id}
        type="color"
        value={isHexColor(withHash(value)) ? withHash(value).toLowerCase() : "#000000"}
        onChange={(event) => onChange(event.target.value)}
        className="h-9 w-10 shrink-0 cursor-pointer rounded-md border border-input bg-transparent p-1"
      />
      <Input
        aria-label={label}
        maxLength={7}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        className="w-28 font-mono"
      />
    </div>
  );
}

export function TagManager() {
  const { tags, notes, addTag, updateTag, deleteTag } = useNotes();
  const [rows, setRows] = useState<EditableTag[]>(() => editableCopy(tags));
  const [copiedTags, setCopiedTags] = useState(tags);
  const [newName, setNewName] = useState("");
  const [newColor, setNewColor] = useState(NEW_TAG_COLOR);
  const confirmation = useConfirm();

  // A changed tag list replaces the editable copy, dropping unsaved edits.
  if (copiedTags !== tags) {
    setCopiedTags(tags);
    setRows(editableCopy(tags));
  }

  const counts = useMemo(() => countNotesPerTag(tags, notes), [tags, notes]);

  const add = () => {
    const name = newName.trim();
    const color = withHash(newColor.trim());
    if (!name) {
      toast({
        title: "Tag name required",
        description: "Give your tag a name before adding it.",
        variant: "destructive",
      });
      return;
    }
    if (!isHexColor(color)) {
      toast({
        title: "Invalid color",
        description: "Please provide a full hex value like #22d3ee.",
        variant: "destructive",
      });
      return;
    }
    addTag({ name, color: color.toLowerCase() });
    setNewName("");
    setNewColor(NEW_TAG_COLOR);
    toast({ title: "Tag created", description: `“${name}” is ready to use.` });
  };

  const save = (row: EditableTag) => {
    const name = row.name.trim();
    const color = withHash(row.color.trim());
    if (!name) {
      toast({
        title: "Tag name required",
        description: "Please provide a name before saving.",
        variant: "destructive",
      });
      return;
    }
    if (!isHexColor(color)) {
      toast({
        title: "Invalid color",
        description: "Please use a full hex color like #4f46e5.",
        variant: "destructive",
      });
      return;
    }
    updateTag(row.id, { name, color: color.toLowerCase() });
    toast({ title: "Tag updated", description: "We saved your changes to this tag." });
  };

  const remove = async (id: string) => {
    const name = tags.find((tag) => tag.id === id)?.name ?? "tag";
    if (!(await confirmation.ask(`Delete “${name}”? This removes it from every note.`))) return;
    try {
      await deleteTag(id);
      toast({ title: "Tag removed", description: `“${name}” will no longer appear on your notes.` });
    } catch (error) {
      console.error("Failed to remove the tag", error);
      toast({
        title: "Could not remove the tag",
        description: error instanceof Error ? error.message : "Some notes could not be updated.",
        variant: "destructive",
      });
    }
  };

  const edit = (id: string, change: Partial<EditableTag>) =>
    setRows((current) => current.map((row) => (row.id === id ? { ...row, ...change } : row)));

  return (
    <Card>
      <CardHeader>
        <CardTitle>Manage Tags</CardTitle>
        <CardDescription>Create, rename, recolor, or remove your Markdown tags.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-6">
        <div className="flex flex-wrap items-end gap-3">
          <div className="min-w-48 flex-1 space-y-2">
            <Label htmlFor="new-tag-name">Tag name</Label>
            <Input
              id="new-tag-name"
              placeholder="Design, Meeting, Reference…"
              value={newName}
              onChange={(event) => setNewName(event.target.value)}
            />
          </div>
          <div className="space-y-2">
            <Label htmlFor="new-tag-color">Color</Label>
            <ColorField
              id="new-tag-color"
              label="New tag hex color"
              value={newColor}
              onChange={setNewColor}
            />
          </div>
          <Button onClick={add}>Add Tag</Button>
        </div>
        <Separator />
        {rows.length === 0 ? (
          <p className="text-sm text-muted-foreground">No tags yet. Create your first tag above.</p>
        ) : (
          <ul className="space-y-3">
            {rows.map((row) => {
              const storedName = tags.find((tag) => tag.id === row.id)?.name ?? row.name;
              const count = counts[row.id] ?? 0;
              return (
                <li
                  key={row.id}
                  className="flex flex-wrap items-end gap-3 rounded-lg border border-border p-3"
                >
                  <span
                    aria-hidden="true"
                    className="mb-2.5 size-4 shrink-0 rounded-full"
                    style={{ backgroundColor: withHash(row.color) }}
                  />
                  <div className="min-w-40 flex-1 space-y-2">
                    <Label htmlFor={`tag-name-${row.id}`}>Name</Label>
                    <Input
                      id={`tag-name-${row.id}`}
                      value={row.name}
                      onChange={(event) => edit(row.id, { name: event.target.value })}
                    />
                  </div>
                  <div className="space-y-2">
                    <Label htmlFor={`tag-color-${row.id}`}>Color</Label>
                    <ColorField
                      id={`tag-color-${row.id}`}
                      label={`${storedName} hex color`}
                      value={row.color}
                      onChange={(color) => edit(row.id, { color })}
                    />
                  </div>
                  <span className="mb-2 text-sm text-muted-foreground">
                    {count} {count === 1 ? "note" : "notes"}
                  </span>
                  <div className="flex gap-1">
                    <Button
                      variant="ghost"
                      size="icon"
                      aria-label={`Save changes to ${storedName}`}
                      onClick={() => save(row)}
                    >
                      <Save aria-hidden="true" />
                    </Button>
                    <Button
                      variant="ghost"
                      size="icon"
                      aria-label={`Delete ${storedName}`}
                      onClick={() => void remove(row.id)}
                    >
                      <Trash2 aria-hidden="true" />
                    </Button>
                  </div>
                </li>
              );
            })}
          </ul>
        )}
      </CardContent>
      {confirmation.element}
    </Card>
  );
}
