import { useState, type CSSProperties, type KeyboardEvent, type PointerEvent } from "react";
import { Check, Pencil, Trash2, X } from "lucide-react";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { itemSize, type BoardItem } from "@/lib/boards";
import { cn } from "@/lib/utils";

// The picture shown in place of one that cannot be loaded (only the screen changes, never
// the item). It ships with the page and comes from its own origin, so it shows offline too.
export const IMAGE_FALLBACK_URL = "/image-error.svg";

export interface BoardItemCardProps {
  item: BoardItem;
  /** How the card and its buttons are named: `Text card "…"`, `Picture 2`. */
  name: string;
  color: string;
  dragging: boolean;
  /** The edited text while this card is being edited, else null. */
  editText: string | null;
  onPressItem: (event: PointerEvent<HTMLDivElement>) => void;
  onPressResize: (event: PointerEvent<HTMLElement>) => void;
  /** An arrow key on the card itself; answers whether it moved the item. */
  onMoveKey: (key: string, shift: boolean) => boolean;
  /** An arrow key on the resize handle; answers whether it resized the item. */
  onResizeKey: (key: string, shift: boolean) => boolean;
  onPickColor: () => void;
  onDelete: () => void;
  onStartEdit: () => void;
  onEditText: (text: string) => void;
  onSaveEdit: () => void;
  onCancelEdit: () => void;
}

const FOCUS_RING = "outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2";

// Buttons and the resize corner sit on the card; a press on them must never start a drag.
const stopPress = (event: PointerEvent) => event.stopPropagation();

function cardStyle(item: BoardItem, dragging: boolean): CSSProperties {
  const { width, height } = itemSize(item);
  const accent = item.accentColor;
  return {
    left: item.position.x,
    top: item.position.y,
    width,
    height,
    borderColor: accent ?? undefined,
    outline: accent ? `2px solid ${accent}40` : undefined,
    boxShadow: accent ? `0 0 18px ${accent}55` : undefined,
    transform: dragging ? "scale(1.05)" : undefined,
    opacity: dragging ? 0.9 : undefined,
    zIndex: dragging ? 50 : undefined,
    transition: dragging ? "none" : "left 0.2s, top 0.2s",
  };
}

// The tooltip keeps the short word; the name a screen reader hears says which item.
function IconButton({
  label,
  tooltip,
  onClick,
  children,
  className,
}: {
  label: string;
  tooltip: string;
  onClick: () => void;
  children: React.ReactNode;
  className?: string;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={tooltip}
      onPointerDown={stopPress}
      onClick={onClick}
      className={cn(
        "flex size-6 items-center justify-center rounded-md bg-background/80 text-muted-foreground outline-none hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring [&_svg]:size-3.5",
        className,
      )}
    >
      {children}
    </button>
  );
}

function ColorDot({ color, name, onClick }: { color: string; name: string; onClick: () => void }) {
  return (
    <button
      type="button"
      aria-label={`Set item color for ${name}`}
      title="Set item color"
      onPointerDown={stopPress}
      onClick={onClick}
      className="size-4 shrink-0 rounded-full border border-background outline-none focus-visible:ring-2 focus-visible:ring-ring"
      style={{ backgroundColor: color }}
    />
  );
}

/** Arrow keys go to the handler; the page does not scroll while one of them resizes or moves. */
const arrowKeys =
  (handle: (key: string, shift: boolean) => boolean) => (event: KeyboardEvent<HTMLElement>) => {
    if (event.target !== event.currentTarget || event.altKey || event.ctrlKey || event.metaKey) return;
    if (handle(event.key, event.shiftKey)) event.preventDefault();
  };

function ResizeCorner({
  name,
  onPress,
  onKey,
}: {
  name: string;
  onPress: (event: PointerEvent<HTMLElement>) => void;
  onKey: (key: string, shift: boolean) => boolean;
}) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <button
          type="button"
          data-resize-handle=""
          aria-label={`Resize ${name}`}
          onPointerDown={(event) => {
            event.stopPropagation();
            onPress(event);
          }}
          onKeyDown={(event) => {
            event.stopPropagation();
            arrowKeys(onKey)(event);
          }}
          className="absolute right-0 bottom-0 size-4 cursor-se-resize rounded-br-lg border-r-2 border-b-2 border-muted-foreground/60 outline-none focus-visible:ring-2 focus-visible:ring-ring"
        />
      </TooltipTrigger>
      <TooltipContent>Resize</TooltipContent>
    </Tooltip>
  );
}

function PictureBody({ content }: { content: string }) {
  // The failed address is remembered, so a new address gets its own chance to load.
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  const failed = failedSrc === content;
  return (
    <img
      src={failed ? IMAGE_FALLBACK_URL : content}
      alt=""
      draggable={false}
      onError={() => {
        if (!failed) setFailedSrc(content);
      }}
      className="pointer-events-none size-full object-cover select-none"
    />
  );
}

export function BoardItemCard(props: BoardItemCardProps) {
  const { item, name, color, dragging, editText } = props;
  const editing = editText !== null;
  // The card itself is the keyboard's handle for moving it.
  const cardProps = {
    "data-board-item": item.id,
    role: "group",
    tabIndex: 0,
    "aria-label": name,
    "aria-roledescription": "board item",
    onPointerDown: props.onPressItem,
    onKeyDown: editing ? undefined : arrowKeys(props.onMoveKey),
  } as const;
  const base = cn(
    "absolute overflow-hidden rounded-lg border border-border bg-card text-card-foreground shadow-sm touch-none",
    editing ? "cursor-auto" : "cursor-grab",
    dragging && "cursor-grabbing",
  );

  if (item.type === "image") {
    return (
      <div {...cardProps} className={cn(base, FOCUS_RING)} style={cardStyle(item, dragging)}>
        <PictureBody content={item.content} />
        <div className="absolute top-1.5 left-1.5">
          <ColorDot color={color} name={name} onClick={props.onPickColor} />
        </div>
        <IconButton
          label={`Delete board item ${name}`}
          tooltip="Delete board item"
          onClick={props.onDelete}
          className="absolute top-1.5 right-1.5"
        >
          <Trash2 aria-hidden="true" />
        </IconButton>
        <ResizeCorner name={name} onPress={props.onPressResize} onKey={props.onResizeKey} />
      </div>
    );
  }

  return (
    <div {...cardProps} className={cn(base, FOCUS_RING, "flex flex-col")} style={cardStyle(item, dragging)}>
      <div className="flex shrink-0 items-center gap-1 px-2 pt-2">
        <ColorDot color={color} name={name} onClick={props.onPickColor} />
        <div className="flex-1" />
        <IconButton
          label={editing ? `Save note ${name}` : `Edit note ${name}`}
          tooltip={editing ? "Save note" : "Edit note"}
          onClick={editing ? props.onSaveEdit : props.onStartEdit}
        >
          {editing ? <Check aria-hidden="true" /> : <Pencil aria-hidden="true" />}
        </IconButton>
        {editing ? (
          <IconButton label={`Cancel editing ${name}`} tooltip="Cancel editing" onClick={props.onCancelEdit}>
            <X aria-hidden="true" />
          </IconButton>
        ) : null}
        <IconButton label={`Delete item ${name}`} tooltip="Delete item" onClick={props.onDelete}>
          <Trash2 aria-hidden="true" />
        </IconButton>
      </div>
      <div className="min-h-0 flex-1 p-2 pb-4">
        {editing ? (
          <textarea
            aria-label="Note text"
            autoFocus
            value={editText}
            onPointerDown={stopPress}
            onChange={(event) => props.onEditText(event.target.value)}
            className="size-full resize-none rounded-md border border-input bg-surface-input p-1.5 text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring"
          />
        ) : (
          <div
            className="size-full overflow-auto text-sm whitespace-pre-wrap select-none"
            onDoubleClick={props.onStartEdit}
          >
            {item.content}
          </div>
        )}
      </div>
      <ResizeCorner name={name} onPress={props.onPressResize} onKey={props.onResizeKey} />
    </div>
  );
}
