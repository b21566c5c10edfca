import { memo, useRef, useState } from "react";
import { format } from "date-fns";
import { FolderInput, MoreHorizontal, Pencil, Pin, PinOff, Star, StarOff, Trash2 } from "lucide-react";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { focusRowOf } from "@/features/folders";
import type { Note } from "@/lib/storage";
import { cn } from "@/lib/utils";

export interface NoteRowHandlers {
  onSelect: (note: Note) => void;
  onTogglePin: (note: Note) => void;
  onToggleStar: (note: Note) => void;
  onRename: (note: Note) => void;
  onMove: (note: Note) => void;
  onDelete: (note: Note) => void;
}

function updatedText(iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? "" : format(date, "d MMM yyyy");
}

function Marker({
  label,
  tooltip,
  onClick,
  children,
}: {
  label: string;
  tooltip: string;
  onClick: () => void;
  children: React.ReactNode;
}) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <button
          type="button"
          tabIndex={-1}
          aria-label={label}
          onClick={onClick}
          className="rounded p-1 text-muted-foreground hover:bg-accent"
        >
          {children}
        </button>
      </TooltipTrigger>
      <TooltipContent>{tooltip}</TooltipContent>
    </Tooltip>
  );
}

const TRIGGER_CLASS =
  "rounded p-1 text-muted-foreground opacity-70 hover:bg-accent hover:opacity-100 focus-visible:opacity-100 data-[state=open]:opacity-100";

/**
 * The row's actions menu. Scrolling draws rows by the dozen, so the menu itself is only
 * built when the user first reaches for it; until then a plain button stands in its place.
 */
function NoteActions({ note, title, handlers }: { note: Note; title: string; handlers: NoteRowHandlers }) {
  const [open, setOpen] = useState(false);
  const [built, setBuilt] = useState(false);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const label = `Actions for ${title}`;
  if (!built) {
    const build = () => {
      setBuilt(true);
      setOpen(true);
    };
    return (
      <button
        type="button"
        tabIndex={-1}
        data-row-menu=""
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={false}
        className={TRIGGER_CLASS}
        onPointerDown={(event) => {
          if (event.button === 0 && !event.ctrlKey) {
            event.preventDefault();
            build();
          }
        }}
        onKeyDown={(event) => {
          if (["Enter", " ", "ArrowDown"].includes(event.key)) {
            event.preventDefault();
            build();
          }
        }}
      >
        <MoreHorizontal aria-hidden className="size-4" />
      </button>
    );
  }
  return (
    <DropdownMenu open={open} onOpenChange={setOpen}>
      <DropdownMenuTrigger
        ref={triggerRef}
        tabIndex={-1}
        data-row-menu=""
        aria-label={label}
        className={TRIGGER_CLASS}
      >
        <MoreHorizontal aria-hidden className="size-4" />
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" onCloseAutoFocus={(event) => focusRowOf(triggerRef.current, event)}>
        <DropdownMenuItem onSelect={() => handlers.onTogglePin(note)}>
          {note.isPinned ? <PinOff aria-hidden /> : <Pin aria-hidden />}{" "}
          {note.isPinned ? "Unpin" : "Pin to top"}
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={() => handlers.onToggleStar(note)}>
          {note.isStarred ? <StarOff aria-hidden /> : <Star aria-hidden />}{" "}
          {note.isStarred ? "Remove star" : "Star"}
        </DropdownMenuItem>
        <DropdownMenuSeparator />
        <DropdownMenuItem onSelect={() => handlers.onRename(note)}>
          <Pencil aria-hidden /> Rename
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={() => handlers.onMove(note)}>
          <FolderInput aria-hidden /> Move to...
        </DropdownMenuItem>
        <DropdownMenuItem variant="destructive" onSelect={() => handlers.onDelete(note)}>
          <Trash2 aria-hidden /> Delete
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

/** One note of the list; memoised, since a long list re-renders on every keystroke in the search field. */
export const NoteRow = memo(function NoteRow({
  note,
  isActive,
  depth,
  tabStop,
  handlers,
}: {
  note: Note;
  isActive: boolean;
  depth: number;
  /** Whether this row's button is the list's one tab stop. */
  tabStop: boolean;
  handlers: NoteRowHandlers;
}) {
  const title = note.title || "Untitled";
  return (
    <div
      data-note={note.path}
      data-nav-row=""
      className={cn(
        "group flex items-center gap-0.5 rounded-md pr-1",
        isActive ? "bg-accent" : "hover:bg-surface-hover",
      )}
    >
      <button
        type="button"
        tabIndex={tabStop ? 0 : -1}
        data-nav-item=""
        aria-current={isActive ? "true" : undefined}
        onClick={() => handlers.onSelect(note)}
        className="flex min-h-10 min-w-0 flex-1 flex-col items-start py-1.5 pr-1 text-left"
        style={{ paddingLeft: `${1.75 + 0.75 * depth}rem` }}
      >
        <span className="w-full truncate text-sm font-medium">{title}</span>
        <span className="text-xs text-muted-foreground">{updatedText(note.updatedAt)}</span>
      </button>
      {note.isStarred ? (
        <Marker
          label={`Remove star from ${title}`}
          tooltip="Remove star"
          onClick={() => handlers.onToggleStar(note)}
        >
          <Star aria-hidden className="size-3.5 fill-current text-amber-500" />
        </Marker>
      ) : null}
      {note.isPinned ? (
        <Marker label={`Unpin ${title}`} tooltip="Unpin" onClick={() => handlers.onTogglePin(note)}>
          <Pin aria-hidden className="size-3.5 text-primary" />
        </Marker>
      ) : null}
      <NoteActions note={note} title={title} handlers={handlers} />
    </div>
  );
});
