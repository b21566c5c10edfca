import { memo, useCallback, useRef, useSyncExternalStore, type ReactNode, type RefObject } from "react";
import { noteRowAwaited, subscribeNoteRowAwaited } from "@/components/layout/note-row-return";
import { piecesOf, ROW_INDEX_ATTRIBUTE, useRowWindow, type DrawnPiece } from "@/components/virtual-list";
import {
  EmptyFolderLine,
  FolderRow,
  noteRowKey,
  sectionsOf,
  type FolderAction,
  type NoteListRow,
  type RowKind,
  type RowSection,
} from "@/features/folders";
import type { Note } from "@/lib/storage";
import { NoteRow, type NoteRowHandlers } from "./NoteRow";
import { ROW_KEY_ATTRIBUTE, useRowKeys } from "./useRowKeys";

// Heights at the default text size, until drawn rows are measured.
const ESTIMATED_HEIGHTS: Record<RowKind, number> = { note: 48, folder: 36, empty: 24, heading: 24 };
const OVERSCAN_ROWS = 10;

export interface NoteRowsViewProps {
  rows: readonly NoteListRow<Note>[];
  /** The pane that scrolls the rows. */
  scrollRef: RefObject<HTMLElement | null>;
  activeNoteId: string | null;
  handlers: NoteRowHandlers;
  canManageDirectories: boolean;
  onToggleFolder: (path: string) => void;
  onCreateNote: (folder: string) => void;
  onFolderAction: (action: FolderAction) => void;
}

const SECTION_LABELS: Record<RowSection, string> = {
  pinned: "Pinned notes",
  folders: "Folders",
  uncategorized: "Uncategorized notes",
  results: "Search results",
};

/** A folder's or a note's place among its set, and its level in the folder tree. */
const placeOf = (row: { section: RowSection; depth: number; position: number; setSize: number }) => ({
  "aria-level": row.section === "folders" ? row.depth + 1 : undefined,
  "aria-posinset": row.position,
  "aria-setsize": row.setSize,
});

function Spacer({ height, inList }: { height: number; inList: boolean }) {
  const style = { height: `${height}px` };
  return inList ? <li aria-hidden style={style} /> : <div aria-hidden style={style} />;
}

/**
 * The rows of the notes list, drawn only around the pane's view: spacers stand for the rest.
 * Each section (pinned, folders, uncategorized, search results) stays one labelled list, and a
 * row's place in its folder is given to assistive tech with `aria-level`, `aria-posinset` and
 * `aria-setsize`, since the rows are not nested on the page.
 */
export const NoteRowsView = memo(function NoteRowsView({
  rows,
  scrollRef,
  activeNoteId,
  handlers,
  canManageDirectories,
  onToggleFolder,
  onCreateNote,
  onFolderAction,
}: NoteRowsViewProps) {
  const listRef = useRef<HTMLDivElement>(null);
  const activeKey = activeNoteId === null ? null : noteRowKey(activeNoteId);
  const keys = useRowKeys(rows, listRef, activeKey, onToggleFolder);
  // A row the focus waits for ("Back" from a note's own page, a note a dialog moved) is drawn
  // at once, wherever it is.
  const awaitedId = useSyncExternalStore(subscribeNoteRowAwaited, noteRowAwaited);
  const awaitedKey = awaitedId === null ? null : noteRowKey(awaitedId);
  const awaited = awaitedKey === null ? -1 : (keys.indexOf.get(awaitedKey) ?? -1);
  const kindOf = useCallback((index: number) => rows[index]?.kind ?? "note", [rows]);
  const { offsets, runs } = useRowWindow({
    scrollRef,
    listRef,
    count: rows.length,
    kindOf,
    estimates: ESTIMATED_HEIGHTS,
    kept: [keys.tabStop, awaited],
    overscan: OVERSCAN_ROWS,
  });

  const drawRow = (index: number): ReactNode => {
    const row = rows[index];
    const marks = { [ROW_KEY_ATTRIBUTE]: row.key, [ROW_INDEX_ATTRIBUTE]: index };
    switch (row.kind) {
      case "note":
        return (
          <li key={row.key} {...marks} {...placeOf(row)}>
            <NoteRow
              note={row.note}
              isActive={row.note.id === activeNoteId}
              depth={row.depth}
              tabStop={index === keys.tabStop}
              handlers={handlers}
            />
          </li>
        );
      case "folder":
        return (
          <li key={row.key} {...marks} {...placeOf(row)} data-folder={row.folder.path}>
            <FolderRow
              folder={row.folder}
              depth={row.depth}
              expanded={row.expanded}
              tabStop={index === keys.tabStop}
              canManageDirectories={canManageDirectories}
              onToggle={onToggleFolder}
              onCreateNote={onCreateNote}
              onFolderAction={onFolderAction}
            />
          </li>
        );
      case "empty":
        return (
          <li key={row.key} {...marks}>
            <EmptyFolderLine depth={row.depth} />
          </li>
        );
      case "heading":
        return (
          <h2
            key={row.key}
            {...marks}
            className="px-2 py-1 text-xs font-semibold tracking-wide text-muted-foreground uppercase"
          >
            Uncategorized
          </h2>
        );
    }
  };

  // One flat run of keyed children: a row that moves from a kept run into the window keeps its
  // element (and so the focus), which it would not as a child of another nested array.
  const drawPieces = (pieces: DrawnPiece[], inList: boolean) =>
    pieces.flatMap((piece): ReactNode[] =>
      piece.kind === "spacer"
        ? [<Spacer key={piece.key} height={piece.height} inList={inList} />]
        : Array.from({ length: piece.end - piece.start }, (_, at) => drawRow(piece.start + at)),
    );

  return (
    <div ref={listRef} onKeyDown={keys.onKeyDown} onFocus={keys.onFocus} onBlur={keys.onBlur}>
      {sectionsOf(rows).map((section) => {
        const label = SECTION_LABELS[section.section];
        if (section.section !== "uncategorized") {
          return (
            <ul
              key={section.section}
              aria-label={label}
              className={section.section === "pinned" ? "mb-2" : undefined}
            >
              {drawPieces(piecesOf(section, runs, offsets), true)}
            </ul>
          );
        }
        // The heading stands above the list of notes, as a heading of the section.
        const headed = rows[section.start].kind === "heading";
        const notes = { start: section.start + (headed ? 1 : 0), end: section.end };
        return (
          <section key={section.section} aria-label={label} className="mt-2">
            {headed
              ? drawPieces(piecesOf({ start: section.start, end: notes.start }, runs, offsets), false)
              : null}
            <ul>{drawPieces(piecesOf(notes, runs, offsets), true)}</ul>
          </section>
        );
      })}
    </div>
  );
});
