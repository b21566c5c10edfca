import { useRef, useState, type ReactNode } from "react";
import { Check, ImageUp } from "lucide-react";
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
import { Textarea } from "@/components/ui/textarea";
import { cn } from "@/lib/utils";
import { IMAGE_FALLBACK_URL } from "./BoardItemCard";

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
  const fileRef = useRef<HTMLInputElement>(null);
  const [fileName, setFileName] = useState<string | null>(null);
  if (!open && fileName !== null) setFileName(null);
  return (
    <BoardDialog open={open} title="Add Image" onClose={onClose}>
      <div className="grid gap-2">
        {/* The engine's own file field cannot be styled: a button of the kit's look opens it. */}
        <input
          ref={fileRef}
          id="vb-image-file"
          type="file"
          accept="image/*"
          aria-label="Choose local image file"
          aria-hidden="true"
          tabIndex={-1}
          className="sr-only"
          onChange={(event) => {
            const file = event.target.files?.[0] ?? null;
            setFileName(file?.name ?? null);
            onFile(file);
          }}
        />
        <div className="flex min-w-0 items-center gap-2">
          <Button type="button" variant="outline" onClick={() => fileRef.current?.click()}>
            <ImageUp aria-hidden="true" />
            Choose local image file
          </Button>
          <span className="min-w-0 truncate text-sm text-muted-foreground" aria-live="polite">
            {fileName ?? "No file chosen"}
          </span>
        </div>
        <p className="text-xs text-muted-foreground">Or paste an image URL below.</p>
        <Input
          id="vb-image-url"
          aria-label="Image URL"
          placeholder="Enter image URL..."
          value={address}
          onChange={(event) => onAddress(event.target.value)}
        />
        {address !== "" ? <ImagePreview address={address} /> : null}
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

/** The picture at the address, or the page's own substitute and a line saying it shows none. */
function ImagePreview({ address }: { address: string }) {
  // The failed address is remembered, so an edited address gets its own chance to load.
  const [failedAddress, setFailedAddress] = useState<string | null>(null);
  const failed = failedAddress === address;
  return (
    <>
      <img
        src={failed ? IMAGE_FALLBACK_URL : address}
        alt={failed ? "" : "Preview"}
        onError={() => {
          if (!failed) setFailedAddress(address);
        }}
        className="max-h-48 w-full rounded-md border border-border object-contain"
      />
      {failed ? (
        <p role="status" className="text-xs text-muted-foreground">
          This address does not show a picture.
        </p>
      ) : null}
    </>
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
