import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { focusNoteRowWhenDrawn } from "@/components/layout/note-row-return";
import { memo, useLayoutEffect, useMemo, useRef, useState, type ComponentProps, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useRovingList } from "@/components/roving-list";
import { TooltipProvider } from "@/components/ui/tooltip";
import { buildNoteTree, treeRows, type NoteFolder, type NoteTree } from "@/features/folders";
import type { Note } from "@/lib/storage";
import { seededRandom } from "@/testing/seededRandom";
import type { NoteRowHandlers } from "./NoteRow";
import { NoteRowsView } from "./NoteRowsView";

// Counts the note rows drawn, to see which rows a change redraws.
const drawnNotes: string[] = [];
vi.mock("./NoteRow", async (importOriginal) => {
  const original = await importOriginal<typeof import("./NoteRow")>();
  const Counted = memo(function Counted(props: ComponentProps<typeof original.NoteRow>) {
    drawnNotes.push(props.note.id);
    return <original.NoteRow {...props} />;
  });
  return { ...original, NoteRow: Counted };
});

afterEach(() => {
  cleanup();
  drawnNotes.length = 0;
});

const noop = () => undefined;
const handlers: NoteRowHandlers = {
  onSelect: noop,
  onTogglePin: noop,
  onToggleStar: noop,
  onRename: noop,
  onMove: noop,
  onDelete: noop,
};

const makeNote = (path: string, isPinned = false, updatedAt = "2024-05-01T00:00:00Z"): Note =>
  ({ id: path, path, title: path, isPinned, isStarred: false, updatedAt }) as unknown as Note;

/** The list as a page draws it with the rows in a pane of its own, folders opened by the test's state. */
function Windowed({
  tree,
  initiallyOpen,
  activeNoteId = null,
}: {
  tree: NoteTree<Note>;
  initiallyOpen: string[];
  activeNoteId?: string | null;
}) {
  const [open, setOpen] = useState<ReadonlySet<string>>(() => new Set(initiallyOpen));
  const rows = useMemo(() => treeRows(tree, open), [tree, open]);
  useLayoutEffect(() => {
    openNow.current = open;
  });
  const scrollRef = useRef<HTMLDivElement>(null);
  const toggle = (path: string) =>
    setOpen((current) => {
      const next = new Set(current);
      if (!next.delete(path)) next.add(path);
      return next;
    });
  return (
    <TooltipProvider>
      <div ref={scrollRef} data-testid="pane">
        <NoteRowsView
          rows={rows}
          scrollRef={scrollRef}
          activeNoteId={activeNoteId}
          handlers={handlers}
          canManageDirectories
          onToggleFolder={toggle}
          onCreateNote={noop}
          onFolderAction={noop}
        />
      </div>
    </TooltipProvider>
  );
}

/**
 * Every row of the same tree drawn as nested lists, with the roving list that works over the
 * drawn elements: what the keys must do, since with every row drawn there is nothing to miss.
 */
function FullyDrawn({ tree, initiallyOpen }: { tree: NoteTree<Note>; initiallyOpen: string[] }) {
  const [open, setOpen] = useState<ReadonlySet<string>>(() => new Set(initiallyOpen));
  const ref = useRef<HTMLDivElement>(null);
  const nav = useRovingList(ref);
  useLayoutEffect(() => {
    openNow.current = open;
  });
  const toggle = (path: string) =>
    setOpen((current) => {
      const next = new Set(current);
      if (!next.delete(path)) next.add(path);
      return next;
    });
  const noteItem = (note: Note) => (
    <li key={note.id} data-key={`note:${note.id}`}>
      <div data-nav-row="">
        <button type="button" tabIndex={-1} data-nav-item="">
          {note.path}
        </button>
      </div>
    </li>
  );
  const folderItem = (folder: NoteFolder<Note>): ReactNode => (
    <li key={folder.path} data-nav-group="" data-key={`folder:${folder.path}`}>
      <div data-nav-row="">
        <button
          type="button"
          tabIndex={-1}
          data-nav-item=""
          aria-expanded={open.has(folder.path)}
          onClick={() => toggle(folder.path)}
        >
          {folder.path}
        </button>
      </div>
      {open.has(folder.path) ? (
        <>
          <ul>{folder.folders.map(folderItem)}</ul>
          <ul>{folder.notes.map(noteItem)}</ul>
          {folder.folders.length + folder.notes.length === 0 ? <p>Empty folder</p> : null}
        </>
      ) : null}
    </li>
  );
  return (
    <div ref={ref} onKeyDown={nav.onKeyDown} onFocus={nav.onFocus}>
      <ul>{tree.pinned.map(noteItem)}</ul>
      <ul>{tree.folders.map(folderItem)}</ul>
      {tree.folders.length > 0 && tree.uncategorized.length > 0 ? <h2>Uncategorized</h2> : null}
      <ul>{tree.uncategorized.map(noteItem)}</ul>
    </div>
  );
}

/** A random workspace: up to three levels of folders, notes anywhere, some pinned. */
function randomWorkspace(random: () => number) {
  const folders: string[] = [];
  const addFolders = (parent: string, depth: number) => {
    const count = depth === 0 ? 2 + Math.floor(random() * 5) : Math.floor(random() * 4);
    for (let index = 0; index < count && depth < 3; index++) {
      const path = `${parent}${parent ? "/" : ""}F${depth}-${index}`;
      folders.push(path);
      addFolders(path, depth + 1);
    }
  };
  addFolders("", 0);
  const notes: Note[] = [];
  const noteCount = 60 + Math.floor(random() * 160);
  for (let index = 0; index < noteCount; index++) {
    const folder = random() < 0.2 ? "" : (folders[Math.floor(random() * folders.length)] ?? "");
    const day = String(1 + Math.floor(random() * 28)).padStart(2, "0");
    notes.push(
      makeNote(`${folder}${folder ? "/" : ""}N${index}.md`, random() < 0.08, `2024-03-${day}T00:00:00Z`),
    );
  }
  const open = folders.filter(() => random() < 0.7);
  return { tree: buildNoteTree(notes, folders), open };
}

const KEYS = ["ArrowDown", "ArrowDown", "ArrowUp", "ArrowRight", "ArrowRight", "ArrowLeft", "Home", "End"];

const focusedKey = (attribute: string) =>
  document.activeElement?.closest(`[${attribute}]`)?.getAttribute(attribute) ?? null;
// The folders each fixture holds open, as of its last drawing (most rows of one are not drawn).
const openNow: { current: ReadonlySet<string> } = { current: new Set() };

/** Presses `keys` one by one from the first row; after each, the focused row and the open folders. */
function walk(ui: ReactNode, attribute: string, keys: string[], check: () => void = noop) {
  const { unmount } = render(ui);
  const first = document.querySelector<HTMLElement>("[data-nav-item]")!;
  act(() => first.focus());
  const seen: string[] = [];
  for (const key of keys) {
    fireEvent.keyDown(document.activeElement!, { key });
    check();
    seen.push(`${key} → ${focusedKey(attribute)} [${[...openNow.current].sort().join(", ")}]`);
  }
  unmount();
  return seen;
}

describe("the drawn window of the notes list", () => {
  it("moves the focus over random trees exactly as a list with every row drawn, from far fewer rows", () => {
    let largest = 0;
    for (let seed = 1; seed <= 20; seed++) {
      const random = seededRandom(seed);
      const { tree, open } = randomWorkspace(random);
      const keys = Array.from({ length: 40 }, () => KEYS[Math.floor(random() * KEYS.length)]);
      const expected = walk(<FullyDrawn tree={tree} initiallyOpen={open} />, "data-key", keys);
      const rowCount = treeRows(tree, new Set(open)).length;
      largest = Math.max(largest, rowCount);
      const actual = walk(<Windowed tree={tree} initiallyOpen={open} />, "data-row-key", keys, () => {
        // One tab stop, on the focused row, and never the whole list drawn.
        expect(document.querySelectorAll("[data-nav-item][tabindex='0']")).toHaveLength(1);
        expect(document.activeElement?.getAttribute("tabindex")).toBe("0");
        expect(document.querySelectorAll("[data-row-index]").length).toBeLessThanOrEqual(45);
      });
      expect(actual, `seed ${seed}, ${rowCount} rows`).toEqual(expected);
    }
    // The trees were large enough for most rows to be left undrawn.
    expect(largest).toBeGreaterThan(100);
  });

  it("draws a few dozen rows of ten thousand, and End and Home reach the last and the first", () => {
    const notes = Array.from({ length: 10_000 }, (_, index) =>
      makeNote(`N${String(index).padStart(5, "0")}.md`),
    );
    const tree = buildNoteTree(notes, []);
    render(<Windowed tree={tree} initiallyOpen={[]} />);
    const drawn = () => document.querySelectorAll("[data-note]").length;
    expect(drawn()).toBeGreaterThan(10);
    expect(drawn()).toBeLessThanOrEqual(40);
    const first = document.querySelector<HTMLElement>("[data-nav-item]")!;
    act(() => first.focus());
    fireEvent.keyDown(first, { key: "End" });
    const last = tree.uncategorized.at(-1)!;
    expect(focusedKey("data-row-key")).toBe(`note:${last.id}`);
    // The rows between stand as a spacer of their height.
    const spacer = document.querySelector<HTMLElement>("li[aria-hidden]")!;
    expect(parseFloat(spacer.style.height)).toBeGreaterThan(9_000 * 40);
    fireEvent.keyDown(document.activeElement!, { key: "Home" });
    expect(focusedKey("data-row-key")).toBe(`note:${tree.uncategorized[0].id}`);
    expect(drawn()).toBeLessThanOrEqual(40);
  });

  it("keeps the focused row's element, and so the focus, when the window scrolls onto it", async () => {
    const notes = Array.from({ length: 500 }, (_, index) =>
      makeNote(`N${String(index).padStart(3, "0")}.md`),
    );
    const tree = buildNoteTree(notes, []);
    render(<Windowed tree={tree} initiallyOpen={[]} />);
    const first = document.querySelector<HTMLElement>("[data-nav-item]")!;
    act(() => first.focus());
    fireEvent.keyDown(first, { key: "End" });
    const focused = document.activeElement;
    expect(focusedKey("data-row-key")).toBe(`note:${tree.uncategorized.at(-1)!.id}`);
    // The pane scrolls to the end, as focusing the row makes it: the window joins the row.
    const pane = screen.getByTestId("pane");
    const scrolled = 490 * 48;
    Object.defineProperty(pane, "scrollTop", { configurable: true, value: scrolled });
    const list = pane.firstElementChild as HTMLElement;
    list.getBoundingClientRect = () => ({ top: -scrolled }) as DOMRect;
    await act(async () => {
      pane.dispatchEvent(new Event("scroll"));
      await new Promise((resolve) => requestAnimationFrame(() => resolve(undefined)));
    });
    expect(document.querySelector(`[data-row-index="485"]`)).not.toBeNull();
    expect(document.activeElement).toBe(focused);
  });

  it("keeps the open note's row drawn and current, wherever the list is", () => {
    const notes = Array.from({ length: 500 }, (_, index) =>
      makeNote(`N${String(index).padStart(3, "0")}.md`),
    );
    const tree = buildNoteTree(notes, []);
    const far = tree.uncategorized[400];
    render(<Windowed tree={tree} initiallyOpen={[]} activeNoteId={far.id} />);
    const row = document.querySelector(`[data-note="${far.path}"] [data-nav-item]`);
    expect(row).toHaveAttribute("aria-current", "true");
    // Tab enters the list at the open note.
    expect(row).toHaveAttribute("tabindex", "0");
  });

  it("draws the row a note's own page goes back to, far down the list, so it takes the focus", async () => {
    const notes = Array.from({ length: 500 }, (_, index) =>
      makeNote(`N${String(index).padStart(3, "0")}.md`),
    );
    const tree = buildNoteTree(notes, []);
    const far = tree.uncategorized[450];
    focusNoteRowWhenDrawn(far.id);
    render(<Windowed tree={tree} initiallyOpen={[]} />);
    await waitFor(() => expect(focusedKey("data-row-key")).toBe(`note:${far.id}`));
    expect(document.querySelectorAll("[data-row-index]").length).toBeLessThanOrEqual(40);
  });

  it("redraws no note row for a rebuilt tree of the same notes, and only the changed row after a save", () => {
    const notes = Array.from({ length: 30 }, (_, index) => makeNote(`N${String(index).padStart(2, "0")}.md`));
    const { rerender } = render(<Windowed tree={buildNoteTree(notes, [])} initiallyOpen={[]} />);
    expect(drawnNotes.length).toBeGreaterThan(20);
    drawnNotes.length = 0;
    rerender(<Windowed tree={buildNoteTree(notes, [])} initiallyOpen={[]} />);
    expect(drawnNotes).toEqual([]);
    // Saved: the same note with a new title, in the same place.
    const saved = notes.map((note, index) => (index === 3 ? { ...note, title: "Saved" } : note));
    rerender(<Windowed tree={buildNoteTree(saved, [])} initiallyOpen={[]} />);
    expect(drawnNotes).toEqual([notes[3].id]);
  });
});
