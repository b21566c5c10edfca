import { useEffect, useId, useRef, useState } from "react";
import { ChevronRight, FileText, Star } from "lucide-react";
import { noteRowAwaited } from "@/components/layout/note-row-return";
import { IncrementalList, useRovingList } from "@/components/roving-list";
import { cn } from "@/lib/utils";
import type { ListedGroup, ListedNote } from "./constellationList";

export const LIST_TITLE = "Notes and tags";

interface ConstellationListProps {
  groups: readonly ListedGroup[];
  /** A note's count of similar notes, where it is kept apart from the groups (they change less often). */
  similarOf?: (nodeId: string) => number;
  className?: string;
  /** The map's node the focused row stands for (null when the focus leaves the list). */
  onHover: (nodeId: string | null) => void;
  onOpenNote: (note: ListedNote) => void;
  /** A tag row opened: selected on the map as a click on its star would. */
  onChooseTag: (group: ListedGroup) => void;
}

const noteWord = (count: number) => (count === 1 ? "note" : "notes");
const similarCount = (count: number) => `${count} similar ${noteWord(count)}`;

/**
 * The map's tags and notes as a keyboard list: one tab stop, arrows between rows, Right and
 * Left open and close a tag, Enter opens a note. Groups start closed, and a group's notes are
 * drawn a page at a time, so a large folder costs little until it is opened.
 */
export function ConstellationList({
  groups,
  similarOf,
  className,
  onHover,
  onOpenNote,
  onChooseTag,
}: ConstellationListProps) {
  const titleId = useId();
  const listRef = useRef<HTMLUListElement>(null);
  const rows = useRovingList(listRef);
  const [open, setOpen] = useState<ReadonlySet<string>>(() => new Set());
  // Back from a note opened here returns to its row: the groups holding it open once they are
  // listed (the list is built after the page's first drawing).
  const awaitedNote = useRef(noteRowAwaited());
  useEffect(() => {
    const noteId = awaitedNote.current;
    if (noteId === null) return;
    const holding = groups.filter((group) => group.notes().some((note) => note.noteId === noteId));
    if (holding.length === 0) return;
    awaitedNote.current = null;
    setOpen((current) => new Set([...current, ...holding.map((group) => group.name)]));
  }, [groups]);

  const toggle = (group: ListedGroup) => {
    const opening = !open.has(group.name);
    setOpen((current) => {
      const next = new Set(current);
      if (opening) next.add(group.name);
      else next.delete(group.name);
      return next;
    });
    if (opening && group.nodeId !== null) onChooseTag(group);
  };

  return (
    <nav
      aria-labelledby={titleId}
      className={cn(
        "rounded-lg border border-border bg-card/90 p-3 text-card-foreground shadow-sm",
        className,
      )}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) onHover(null);
      }}
    >
      <h2 id={titleId} className="mb-2 text-sm font-semibold">
        {LIST_TITLE}
      </h2>
      {groups.length === 0 ? (
        <p className="text-xs text-muted-foreground">No notes or tags yet.</p>
      ) : (
        <ul ref={listRef} aria-label={LIST_TITLE} onKeyDown={rows.onKeyDown} onFocus={rows.onFocus}>
          {groups.map((group) => {
            const expanded = open.has(group.name);
            return (
              <li key={group.nodeId ?? "untagged"} data-nav-group="">
                <div data-nav-row="">
                  <button
                    type="button"
                    tabIndex={-1}
                    data-nav-item=""
                    aria-expanded={expanded}
                    className="flex min-h-8 w-full items-center gap-1.5 rounded-md px-1.5 text-left text-sm hover:bg-surface-hover focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
                    onFocus={() => onHover(group.nodeId)}
                    onClick={() => toggle(group)}
                  >
                    <ChevronRight
                      aria-hidden
                      className={cn("size-4 shrink-0 transition-transform", expanded && "rotate-90")}
                    />
                    {group.nodeId !== null ? <Star aria-hidden className="size-3.5 shrink-0" /> : null}
                    {/* Shown as the name and a count, read as "<tag>, <n> notes". */}
                    <span aria-hidden className="truncate font-medium">
                      {group.name}
                    </span>
                    <span aria-hidden className="ml-auto pl-2 text-xs text-muted-foreground tabular-nums">
                      {group.count}
                    </span>
                    <span className="sr-only">{`${group.name}, ${group.count} ${noteWord(group.count)}`}</span>
                  </button>
                </div>
                {expanded && group.count > 0 ? (
                  <IncrementalList
                    items={group.notes()}
                    label={`Notes in ${group.name}`}
                    render={(note) => (
                      <NoteRow
                        key={note.nodeId}
                        note={note}
                        similar={similarOf ? similarOf(note.nodeId) : note.similar}
                        onHover={onHover}
                        onOpen={onOpenNote}
                      />
                    )}
                  />
                ) : null}
              </li>
            );
          })}
        </ul>
      )}
    </nav>
  );
}

function NoteRow({
  note,
  similar,
  onHover,
  onOpen,
}: {
  note: ListedNote;
  similar: number;
  onHover: (nodeId: string) => void;
  onOpen: (note: ListedNote) => void;
}) {
  const describedBy = useId();
  return (
    <li
      data-nav-row=""
      data-note-row={note.noteId}
      className="flex items-center rounded-md hover:bg-surface-hover"
    >
      <button
        type="button"
        tabIndex={-1}
        data-nav-item=""
        aria-describedby={describedBy}
        className="flex min-h-8 min-w-0 flex-1 items-center gap-1.5 rounded-md py-1 pr-1.5 pl-7 text-left text-sm focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
        onFocus={() => onHover(note.nodeId)}
        onClick={() => onOpen(note)}
      >
        <FileText aria-hidden className="size-3.5 shrink-0 text-muted-foreground" />
        <span className="truncate">{note.title}</span>
      </button>
      <span id={describedBy} className="pr-1.5 pl-2 text-xs whitespace-nowrap text-muted-foreground">
        {similarCount(similar)}
      </span>
    </li>
  );
}
