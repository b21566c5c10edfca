import type { ReactNode } from "react";
import { Check } from "lucide-react";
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
import { Textarea } from "@/components/ui/textarea";
import { cn } from "@/lib/utils";

/** A board overlay: Escape closes it, a click outside does not (a stray click must not lose a draft). */
function BoardDialog({
  open,
  title,
  onClose,
  children,
}: {
  open: boolean;
  title: string;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent onInteractOutside={(event) => event.preventDefault()}>
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription className="sr-only">{title}</DialogDescription>
        </DialogHeader>
        {children}
      </DialogContent>
    </Dialog>
  );
}

export function AddTextDialog({
  open,
  text,
  onText,
  onAdd,
  onClose,
}: {
  open: boolean;
  text: string;
  onText: (text: string) => void;
  onAdd: () => void;
  onClose: () => void;
}) {
  return (
    <BoardDialog open={open} title="Add Text Note" onClose={onClose}>
      <Textarea
        id="vb-text"
        autoFocus
        rows={5}
        placeholder="Enter your text..."
        value={text}
        onChange={(event) => onText(event.target.value)}
      />
      <DialogFooter>
        <Button variant="outline" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={text.trim() === ""} onClick={onAdd}>
          Add
        </Button>
      </DialogFooter>
    </BoardDialog>
  );
}

export function AddImageDialog({
  open,
  address,
  onAddress,
  onFile,
  onAdd,
  onClose,
}: {
  open: boolean;
  address: string;
  onAddress: (address: string) => void;
  onFile: (file: File | null) => void;
  onAdd: () => void;
  onClose: () => void;
}) {
  return (
    <BoardDialog open={open} title="Add Image" onClose={onClose}>
      <div className="grid gap-2">
        <Label htmlFor="vb-image-file">Choose local image file</Label>
        <Input
          id="vb-image-file"
          type="file"
          accept="image/*"
          onChange={(event) => onFile(event.target.files?.[0] ?? null)}
        />
        <p className="text-xs text-muted-foreground">Or paste an image URL below.</p>
        <Input
          id="vb-image-url"
          placeholder="Enter image URL..."
          value={address}
          onChange={(event) => onAddress(event.target.value)}
        />
        {address !== "" ? (
          <img
            src={address}
            alt="Preview"
            className="max-h-48 w-full rounded-md border border-border object-contain"
          />
        ) : null}
      </div>
      <DialogFooter>
        <Button variant="outline" onClick={onClose}>
          Cancel
        </Button>
        <Button onClick={onAdd}>Add</Button>
      </DialogFooter>
    </BoardDialog>
  );
}

function Swatches({
  options,
  label,
  isMarked,
  onPick,
}: {
  options: readonly string[];
  label: string;
  isMarked: (color: string) => boolean;
  onPick: (color: string) => void;
}) {
  return (
    <div className="grid grid-cols-5 justify-items-center gap-3 sm:grid-cols-10">
      {options.map((color) => {
        const marked = isMarked(color);
        return (
          <button
            key={color}
            type="button"
            aria-label={`${label}${color}`}
            aria-pressed={marked}
            onClick={() => onPick(color)}
            className={cn(
              "flex size-8 items-center justify-center rounded-full border border-border outline-none focus-visible:ring-2 focus-visible:ring-ring",
              marked && "ring-2 ring-foreground ring-offset-2 ring-offset-background",
            )}
            style={{ backgroundColor: color }}
          >
            {marked ? <Check aria-hidden="true" className="size-4 text-white mix-blend-difference" /> : null}
          </button>
        );
      })}
    </div>
  );
}

export function ColorPickerDialog({
  open,
  options,
  current,
  onPick,
  onClose,
}: {
  open: boolean;
  options: readonly string[];
  current: string | null;
  onPick: (color: string) => void;
  onClose: () => void;
}) {
  return (
    <BoardDialog open={open} title="Choose a color" onClose={onClose}>
      <Swatches
        options={options}
        label="Set item color to "
        isMarked={(c) => c === current}
        onPick={onPick}
      />
      <DialogFooter>
        <Button onClick={onClose}>Done</Button>
      </DialogFooter>
    </BoardDialog>
  );
}

export function ColorFilterDialog({
  open,
  options,
  filter,
  onToggle,
  onShowAll,
  onClose,
}: {
  open: boolean;
  options: readonly string[];
  filter: readonly string[];
  onToggle: (color: string) => void;
  onShowAll: () => void;
  onClose: () => void;
}) {
  return (
    <BoardDialog open={open} title="Filter by color" onClose={onClose}>
      <Swatches
        options={options}
        label="Filter by color "
        isMarked={(c) => filter.includes(c)}
        onPick={onToggle}
      />
      <DialogFooter>
        <Button variant="outline" onClick={onShowAll}>
          Show All
        </Button>
        <Button onClick={onClose}>Done</Button>
      </DialogFooter>
    </BoardDialog>
  );
}
