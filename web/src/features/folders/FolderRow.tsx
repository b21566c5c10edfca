import { memo, useRef } from "react";
import {
  ChevronRight,
  FilePlus,
  Folder,
  FolderInput,
  FolderPlus,
  MoreHorizontal,
  Pencil,
  Trash2,
} from "lucide-react";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import { readableName } from "@/lib/storage";
import { cn } from "@/lib/utils";
import { focusRowOf } from "@/components/roving-list";
import type { NoteFolder, TreeNote } from "./noteTree";

export type FolderAction =
  { kind: "create"; parentPath: string } | { kind: "rename" | "move" | "delete"; path: string };

const REM_PER_DEPTH = 0.75;

export interface FolderRowProps {
  folder: NoteFolder<TreeNote>;
  depth: number;
  expanded: boolean;
  /** Whether this row's button is the list's one tab stop. */
  tabStop: boolean;
  canManageDirectories: boolean;
  onToggle: (path: string) => void;
  onCreateNote: (folder: string) => void;
  onFolderAction: (action: FolderAction) => void;
}

/** The row of one folder with its menu; its subfolders and notes are rows of their own. */
export const FolderRow = memo(function FolderRow({
  folder,
  depth,
  expanded,
  tabStop,
  canManageDirectories,
  onToggle,
  onCreateNote,
  onFolderAction,
}: FolderRowProps) {
  const menuRef = useRef<HTMLButtonElement>(null);
  const name = readableName(folder.name);

  return (
    <div data-nav-row="" className="group flex items-center rounded-md hover:bg-surface-hover">
      <button
        type="button"
        tabIndex={tabStop ? 0 : -1}
        data-nav-item=""
        className="flex min-h-9 min-w-0 flex-1 items-center gap-1.5 py-1.5 pr-1 text-left text-sm"
        style={{ paddingLeft: `${0.5 + REM_PER_DEPTH * depth}rem` }}
        aria-expanded={expanded}
        onClick={() => onToggle(folder.path)}
      >
        <ChevronRight
          aria-hidden
          className={cn("size-4 shrink-0 transition-transform", expanded && "rotate-90")}
        />
        <Folder aria-hidden className="size-4 shrink-0 text-muted-foreground" />
        <span className="truncate font-medium">{name}</span>
        <span className="ml-auto pl-2 text-xs text-muted-foreground tabular-nums">{folder.noteCount}</span>
      </button>
      <DropdownMenu>
        <DropdownMenuTrigger
          ref={menuRef}
          tabIndex={-1}
          data-row-menu=""
          aria-label={`Folder actions for ${name}`}
          className="mr-1 rounded p-1 text-muted-foreground opacity-70 hover:bg-accent hover:opacity-100 focus-visible:opacity-100 data-[state=open]:opacity-100"
        >
          <MoreHorizontal className="size-4" aria-hidden />
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end" onCloseAutoFocus={(event) => focusRowOf(menuRef.current, event)}>
          <DropdownMenuItem onSelect={() => onCreateNote(folder.path)}>
            <FilePlus aria-hidden /> New note here
          </DropdownMenuItem>
          {canManageDirectories ? (
            <>
              <DropdownMenuItem onSelect={() => onFolderAction({ kind: "create", parentPath: folder.path })}>
                <FolderPlus aria-hidden /> New folder inside
              </DropdownMenuItem>
              <DropdownMenuSeparator />
              <DropdownMenuItem onSelect={() => onFolderAction({ kind: "rename", path: folder.path })}>
                <Pencil aria-hidden /> Rename
              </DropdownMenuItem>
              <DropdownMenuItem onSelect={() => onFolderAction({ kind: "move", path: folder.path })}>
                <FolderInput aria-hidden /> Move to...
              </DropdownMenuItem>
              <DropdownMenuItem
                variant="destructive"
                onSelect={() => onFolderAction({ kind: "delete", path: folder.path })}
              >
                <Trash2 aria-hidden /> Delete
              </DropdownMenuItem>
            </>
          ) : null}
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}, sameFolderRow);

/**
 * Every change of the listing builds the tree afresh, so a folder arrives as a new object with
 * the same contents: the row redraws only when what it shows or does changes.
 */
function sameFolderRow(before: FolderRowProps, after: FolderRowProps): boolean {
  const keys = Object.keys(after) as (keyof FolderRowProps)[];
  return keys.every((key) =>
    key === "folder"
      ? before.folder.path === after.folder.path &&
        before.folder.name === after.folder.name &&
        before.folder.noteCount === after.folder.noteCount
      : before[key] === after[key],
  );
}

/** The "Empty folder" line under an open folder with nothing in it. */
export function EmptyFolderLine({ depth }: { depth: number }) {
  return (
    <p
      className="py-1 text-xs text-muted-foreground italic"
      style={{ paddingLeft: `${1.75 + REM_PER_DEPTH * (depth - 1)}rem` }}
    >
      Empty folder
    </p>
  );
}
