import { useCallback, useDeferredValue, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { FilePlus, FolderPlus, RefreshCw, Search, X } from "lucide-react";
import {
  endNoteSearchRequest,
  NOTE_SEARCH_EVENT,
  noteSearchRequested,
} from "@/components/layout/note-search-request";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { toast } from "@/components/ui/use-toast";
import {
  buildNoteTree,
  FolderActionDialog,
  folderLabels,
  resultRows,
  treeRows,
  WorkspaceStatusScreen,
  type FolderAction,
} from "@/features/folders";
import { messageOr, useNotes, useWorkspace, type Note } from "@/lib/storage";
import { cn } from "@/lib/utils";
import { BodiesProgress } from "./BodiesProgress";
import type { NoteRowHandlers } from "./NoteRow";
import { NoteRowsView } from "./NoteRowsView";
import { ReadFailures } from "./ReadFailures";
import { ScanNotice } from "./ScanNotice";
import { searchQuery, useNoteSearch, type NotesFilter } from "./noteSearch";

export { NOTE_SEARCH_EVENT } from "@/components/layout/note-search-request";

export interface NotesListProps {
  activeNoteId: string | null;
  onSelectNote: (note: Note) => void;
  onRenameNote: (note: Note) => void;
  onMoveNote: (note: Note) => void;
  onDeleteNote: (note: Note) => void;
  onCreateNote: (folder: string) => void;
}

function ToolbarButton({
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
        <Button variant="ghost" size="icon" className="size-8" aria-label={label} onClick={onClick}>
          {children}
        </Button>
      </TooltipTrigger>
      <TooltipContent>{tooltip}</TooltipContent>
    </Tooltip>
  );
}

function usePaneWidth() {
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(Number.POSITIVE_INFINITY);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => setWidth(entry.contentRect.width));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return [ref, width] as const;
}

/** The list pane of the Notes page: search, filter, and the flat or tree view of the notes. */
const NOTES_PAINTED_MARK = "plumea:notes-painted";

export function NotesList({
  activeNoteId,
  onSelectNote,
  onRenameNote,
  onMoveNote,
  onDeleteNote,
  onCreateNote,
}: NotesListProps) {
  const { notes, listedNotes, notesStatus, notesError, noteFailures, togglePin, toggleStar } = useNotes();
  const { scan, scanStatus, canManageDirectories, refresh, expandedDirectories, toggleDirectory } =
    useWorkspace();
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState<NotesFilter>("all");
  const [folderAction, setFolderAction] = useState<FolderAction | null>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const [paneRef, paneWidth] = usePaneWidth();
  const scrollRef = useRef<HTMLDivElement>(null);

  // Ctrl+K from another page asks before this list is drawn, and the list is drawn into its pane
  // before that pane joins the page (once its width is known): the request waits until the
  // field can take the focus.
  const answerSearchRequest = useCallback(() => {
    const field = searchRef.current;
    if (!field || !noteSearchRequested()) return;
    field.focus();
    if (field.ownerDocument.activeElement !== field) return;
    field.select();
    endNoteSearchRequest();
  }, []);
  useEffect(() => {
    window.addEventListener(NOTE_SEARCH_EVENT, answerSearchRequest);
    return () => window.removeEventListener(NOTE_SEARCH_EVENT, answerSearchRequest);
  }, [answerSearchRequest]);
  useEffect(() => answerSearchRequest(), [answerSearchRequest, paneWidth]);

  // A user-timing mark once a loaded list has been drawn (the frame after the store's
  // "loaded"), so the whole road to a usable list can be measured from outside.
  useEffect(() => {
    if (notesStatus !== "ready") return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => performance.mark?.(NOTES_PAINTED_MARK));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [notesStatus]);

  // Typing stays responsive over large workspaces: the list follows the field a moment later.
  const query = searchQuery(useDeferredValue(search));
  const searchNotes = useNoteSearch(notes);
  const flat = query !== "" || filter === "starred";
  const results = useMemo(() => (flat ? searchNotes(query, filter) : []), [flat, searchNotes, query, filter]);
  const folderPaths = useMemo(() => (scan ? folderLabels(scan).filter((label) => label !== "") : []), [scan]);
  // The tree shows no note's text: it follows the listing, not the bodies arriving behind it.
  const tree = useMemo(
    () => (flat ? null : buildNoteTree(listedNotes, folderPaths)),
    [flat, listedNotes, folderPaths],
  );
  // Kept apart so bodies arriving (new search results behind the tree) leave the tree's rows be.
  const resultList = useMemo(() => resultRows(results), [results]);
  const treeList = useMemo(
    () => (tree ? treeRows(tree, expandedDirectories) : []),
    [tree, expandedDirectories],
  );
  const rows = flat ? resultList : treeList;
  const starredCount = useMemo(() => listedNotes.filter((note) => note.isStarred).length, [listedNotes]);

  const handlers = useMemo<NoteRowHandlers>(
    () => ({
      onSelect: onSelectNote,
      onRename: onRenameNote,
      onMove: onMoveNote,
      onDelete: onDeleteNote,
      onTogglePin: (note) => {
        void togglePin(note.id).then((result) => {
          if (!result.ok)
            toast({ title: "Could not pin", description: result.reason, variant: "destructive" });
        });
      },
      onToggleStar: (note) => {
        toggleStar(note.id).catch((error: unknown) =>
          toast({
            title: "Could not update the note",
            description: messageOr(error, "Unable to write the note file."),
            variant: "destructive",
          }),
        );
      },
    }),
    [onSelectNote, onRenameNote, onMoveNote, onDeleteNote, togglePin, toggleStar],
  );
  const rowsView = (
    <NoteRowsView
      rows={rows}
      scrollRef={scrollRef}
      activeNoteId={activeNoteId}
      handlers={handlers}
      canManageDirectories={canManageDirectories}
      onToggleFolder={toggleDirectory}
      onCreateNote={onCreateNote}
      onFolderAction={setFolderAction}
    />
  );

  return (
    <div ref={paneRef} className="flex h-full min-h-0 flex-col bg-surface-sidebar">
      <div className="flex items-center gap-0.5 px-2 pt-2">
        {notesStatus !== "no-workspace" ? (
          <ToolbarButton
            label="New note in the workspace root"
            tooltip="New note"
            onClick={() => onCreateNote("")}
          >
            <FilePlus aria-hidden />
          </ToolbarButton>
        ) : null}
        {canManageDirectories ? (
          <ToolbarButton
            label="New folder in the workspace root"
            tooltip="New folder"
            onClick={() => setFolderAction({ kind: "create", parentPath: "" })}
          >
            <FolderPlus aria-hidden />
          </ToolbarButton>
        ) : null}
        <ToolbarButton
          label="Rescan the workspace folder"
          tooltip="Rescan folder"
          onClick={() => void refresh()}
        >
          <RefreshCw aria-hidden className={cn(scanStatus === "scanning" && "animate-spin-stepped")} />
        </ToolbarButton>
      </div>
      <div className="relative px-2 pt-2">
        <Search
          aria-hidden
          className="pointer-events-none absolute top-1/2 left-4 mt-1 size-4 -translate-y-1/2 text-muted-foreground"
        />
        <Input
          ref={searchRef}
          type="search"
          aria-label="Search notes"
          placeholder="Search notes..."
          value={search}
          className="h-9 pr-8 pl-8"
          onChange={(event) => setSearch(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Escape") setSearch("");
          }}
        />
        {search ? (
          <button
            type="button"
            aria-label="Clear search"
            onClick={() => setSearch("")}
            className="absolute top-1/2 right-3.5 mt-1 -translate-y-1/2 rounded p-0.5 text-muted-foreground hover:bg-accent"
          >
            <X aria-hidden className="size-4" />
          </button>
        ) : null}
      </div>
      <div role="group" aria-label="Filter notes" className="flex gap-1 px-2 py-2">
        {(
          [
            ["all", paneWidth < 300 ? "All" : "All notes", listedNotes.length],
            ["starred", "Starred", starredCount],
          ] as const
        ).map(([value, label, count]) => (
          <Button
            key={value}
            variant={filter === value ? "secondary" : "ghost"}
            size="sm"
            aria-pressed={filter === value}
            onClick={() => setFilter(value)}
          >
            {label} <span className="text-muted-foreground tabular-nums">{count}</span>
          </Button>
        ))}
      </div>
      {/* One tab stop for every row; the arrow keys move between them. */}
      <div ref={scrollRef} className="min-h-0 flex-1 overflow-y-auto px-1 pb-3">
        {flat ? (
          <>
            {query !== "" ? (
              <p role="status" className="px-2 pb-1 text-xs text-muted-foreground">
                {results.length} {results.length === 1 ? "result" : "results"}
              </p>
            ) : null}
            {results.length === 0 ? (
              <p className="px-3 py-6 text-center text-sm text-muted-foreground">
                {filter === "starred" && query === ""
                  ? "No starred notes yet. Star a note to keep it here."
                  : "No matching notes"}
              </p>
            ) : (
              rowsView
            )}
          </>
        ) : tree && (tree.total > 0 || tree.folders.length > 0) ? (
          rowsView
        ) : (
          <WorkspaceStatusScreen status={notesStatus} />
        )}
      </div>
      {notesStatus === "ready" ? <BodiesProgress /> : null}
      {notesStatus === "ready" ? <ScanNotice truncated={scan?.truncated === true} /> : null}
      {notesStatus === "ready" ? <ReadFailures summary={notesError} failures={noteFailures} /> : null}
      <FolderActionDialog action={folderAction} onClose={() => setFolderAction(null)} />
    </div>
  );
}
