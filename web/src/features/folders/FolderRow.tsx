import { useRef, type ReactNode } from "react";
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
import { readableName, useWorkspace } from "@/lib/storage";
import { cn } from "@/lib/utils";
import { IncrementalList, focusRowOf } from "@/components/roving-list";
import type { NoteFolder, TreeNote } from "./noteTree";

export type FolderAction =
  { kind: "create"; parentPath: string } | { kind: "rename" | "move" | "delete"; path: string };

const REM_PER_DEPTH = 0.75;

export interface FolderRowProps<N extends TreeNote> {
  folder: NoteFolder<N>;
  depth: number;
  /** Draws one note row of this folder; the notes list owns how a note looks. */
  renderNote: (note: N, depth: number) => ReactNode;
  onCreateNote: (folder: string) => void;
  onFolderAction: (action: FolderAction) => void;
}

/** One folder of the tree with its menu and, when open, its subfolders and notes. */
export function FolderRow<N extends TreeNote>({
  folder,
  depth,
  renderNote,
  onCreateNote,
  onFolderAction,
}: FolderRowProps<N>) {
  const { expandedDirectories, toggleDirectory, canManageDirectories } = useWorkspace();
  const expanded = expandedDirectories.has(folder.path);
  const empty = folder.folders.length === 0 && folder.notes.length === 0;
  const menuRef = useRef<HTMLButtonElement>(null);

  return (
    <li data-folder={folder.path} data-nav-group="">
      <div data-nav-row="" className="group flex items-center rounded-md hover:bg-surface-hover">
        <button
          type="button"
          tabIndex={-1}
          data-nav-item=""
          className="flex min-h-9 min-w-0 flex-1 items-center gap-1.5 py-1.5 pr-1 text-left text-sm"
          style={{ paddingLeft: `${0.5 + REM_PER_DEPTH * depth}rem` }}
          aria-expanded={expanded}
          onClick={() => toggleDirectory(folder.path)}
        >
          <ChevronRight
            aria-hidden
            className={cn("size-4 shrink-0 transition-transform", expanded && "rotate-90")}
          />
          <Folder aria-hidden className="size-4 shrink-0 text-muted-foreground" />
          <span className="truncate font-medium">{readableName(folder.name)}</span>
          <span className="ml-auto pl-2 text-xs text-muted-foreground tabular-nums">{folder.noteCount}</span>
        </button>
        <DropdownMenu>
          <DropdownMenuTrigger
            ref={menuRef}
            tabIndex={-1}
            data-row-menu=""
            aria-label={`Folder actions for ${readableName(folder.name)}`}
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
                <DropdownMenuItem
                  onSelect={() => onFolderAction({ kind: "create", parentPath: folder.path })}
                >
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
      {expanded ? (
        <>
          {folder.folders.length > 0 ? (
            <ul aria-label={readableName(folder.name)}>
              {folder.folders.map((child) => (
                <FolderRow
                  key={child.path}
                  folder={child}
                  depth={depth + 1}
                  renderNote={renderNote}
                  onCreateNote={onCreateNote}
                  onFolderAction={onFolderAction}
                />
              ))}
            </ul>
          ) : null}
          {folder.notes.length > 0 ? (
            <IncrementalList
              items={folder.notes}
              label={`Notes in ${readableName(folder.name)}`}
              render={(note) => <li key={note.id}>{renderNote(note, depth + 1)}</li>}
            />
          ) : null}
          {empty ? (
            <p
              className="py-1 text-xs text-muted-foreground italic"
              style={{ paddingLeft: `${1.75 + REM_PER_DEPTH * depth}rem` }}
            >
              Empty folder
            </p>
          ) : null}
        </>
      ) : null}
    </li>
  );
}
