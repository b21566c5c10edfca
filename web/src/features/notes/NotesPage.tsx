import { BlockedFileNotice, NotesWarningNotice } from "@/components/storage/storage-notices";
import { useCallback, useEffect, useRef, useState } from "react";
import { FilePlus } from "lucide-react";
import { useLocation, useNavigate } from "react-router";
import { AppLayout } from "@/components/layout/app-layout";
import { ListDetailLayout, useListPaneWidth, type Pane } from "@/components/list-detail";
import { Button } from "@/components/ui/button";
import { NoteEditor, useLatest } from "@/features/editor";
import { FOLDER_CHANGED_EVENT, type FolderChangedDetail } from "@/features/folders";
import {
  movedLabel,
  readUnsavedDraft,
  rootKey,
  useFileSystem,
  useNotes,
  useWorkspace,
  type Note,
} from "@/lib/storage";
import { DiscardChangesDialog } from "./DiscardChangesDialog";
import { DeleteNoteDialog, MoveNoteDialog, RenameNoteDialog } from "./NoteDialogs";
import { NOTE_SEARCH_EVENT, NotesList } from "./NotesList";
import { useDiscardGuard } from "./useDiscardGuard";

/** The notes list beside the editor; it decides which note is open and guards unsaved edits. */
export function NotesPage() {
  const { activeNote, setActiveNote, notesStatus, notes } = useNotes();
  const activeRef = useLatest(activeNote);
  const { rootHandle } = useFileSystem();
  const { noteJournal } = useWorkspace();
  const location = useLocation();
  const navigate = useNavigate();
  const paneWidth = useListPaneWidth();
  const [newNote, setNewNote] = useState<{ folder: string } | null>(null);
  const [editorKey, setEditorKey] = useState(0);
  const [renameTarget, setRenameTarget] = useState<Note | null>(null);
  const [moveTarget, setMoveTarget] = useState<Note | null>(null);
  const [deleteTarget, setDeleteTarget] = useState<Note | null>(null);
  const [activePane, setActivePane] = useState<Pane>("list");
  const { setIsDirty, guard, dialog } = useDiscardGuard();

  const openNote = (note: Note) => {
    if (note.id === activeNote?.id && !newNote) {
      setActivePane("detail");
      return;
    }
    guard(() => {
      setEditorKey((key) => key + 1);
      setActiveNote(note);
      setNewNote(null);
      setActivePane("detail");
    });
  };

  const startNewNote = useCallback(
    (folder: string) => {
      guard(() => {
        setEditorKey((key) => key + 1);
        setActiveNote(null);
        setNewNote({ folder });
        setActivePane("detail");
      });
    },
    [guard, setActiveNote],
  );

  // The File menu's "New Note" (and the one-note page's) arrive with this state.
  const createRequested = (location.state as { createNote?: boolean } | null)?.createNote === true;
  useEffect(() => {
    if (!createRequested) return;
    startNewNote("");
    void navigate(location.pathname, { replace: true, state: null });
  }, [createRequested, startNewNote, navigate, location.pathname]);

  // An import (File > Import Markdown...) asks for its note this way.
  const openRequested = (location.state as { openNote?: string } | null)?.openNote;
  const openNoteRef = useRef(openNote);
  useEffect(() => {
    openNoteRef.current = openNote;
  });
  useEffect(() => {
    if (!openRequested) return;
    const requested = notes.find((note) => note.id === openRequested);
    if (!requested) return;
    void navigate(location.pathname, { replace: true, state: null });
    openNoteRef.current(requested);
  }, [openRequested, notes, navigate, location.pathname]);

  // After a reload, or a quit that could not write them, the note whose unsaved text the page
  // kept opens again (its editor starts from that text).
  const restoreChecked = useRef(false);
  useEffect(() => {
    if (restoreChecked.current || notesStatus !== "ready" || !rootHandle) return;
    restoreChecked.current = true;
    const draft = readUnsavedDraft();
    if (!draft || draft.root !== rootKey(rootHandle)) return;
    if (draft.path === null) {
      startNewNote(draft.directory);
      return;
    }
    const note = notes.find((candidate) => candidate.id === draft.path);
    if (!note || activeRef.current?.id === note.id) return;
    setEditorKey((key) => key + 1);
    setActiveNote(note);
    setNewNote(null);
    setActivePane("detail");
  }, [notesStatus, rootHandle, notes, activeRef, setActiveNote, startNewNote]);

  useEffect(() => {
    const showList = () => setActivePane("list");
    window.addEventListener(NOTE_SEARCH_EVENT, showList);
    return () => window.removeEventListener(NOTE_SEARCH_EVENT, showList);
  }, []);

  // A note of one folder never stays open once another folder is in use.
  const currentRoot = rootHandle ? rootKey(rootHandle) : null;
  const previousRoot = useRef(currentRoot);
  useEffect(() => {
    if (previousRoot.current === currentRoot) return;
    previousRoot.current = currentRoot;
    setActiveNote(null);
    setNewNote(null);
  }, [currentRoot, setActiveNote]);

  // The store takes the open note along when its folder gets a new name or place; a deleted
  // folder closes it, as nothing is left to save to.
  useEffect(() => {
    const onFolderChanged = (event: Event) => {
      const { from, to } = (event as CustomEvent<FolderChangedDetail>).detail;
      const open = activeRef.current;
      if (to === null && open?.path.startsWith(`${from}/`)) setActiveNote(null);
    };
    window.addEventListener(FOLDER_CHANGED_EVENT, onFolderChanged);
    return () => window.removeEventListener(FOLDER_CHANGED_EVENT, onFolderChanged);
  }, [activeRef, setActiveNote]);

  // A new note's draft goes with the folder it was started in when that folder gets a new name
  // or place, so its first save never brings the old folder back.
  useEffect(
    () =>
      noteJournal.onFolderChange((from, to) => {
        if (to === null) return;
        setNewNote((draft) => {
          if (!draft) return draft;
          const folder = movedLabel(draft.folder, from, to);
          return folder === draft.folder ? draft : { folder };
        });
      }),
    [noteJournal],
  );

  const onSaved = useCallback(
    (saved: Note) => {
      setActiveNote(saved);
      setNewNote(null);
    },
    [setActiveNote],
  );

  // The editor shows the list's copy of the open note, so a rescan reaches it; a note the list
  // lost (its file removed outside) stays with the copy it had, and the editor looks at the disk.
  const listedNote = activeNote ? notes.find((note) => note.id === activeNote.id) : undefined;
  const shownNote = listedNote ?? activeNote;

  const detail = newNote ? (
    <NoteEditor
      key={editorKey}
      isNew
      directory={newNote.folder}
      onSave={onSaved}
      onCreateNote={() => startNewNote("")}
      onDirtyChange={setIsDirty}
    />
  ) : shownNote ? (
    <NoteEditor
      key={editorKey}
      note={shownNote}
      missingFromList={listedNote === undefined && notesStatus === "ready"}
      onSave={onSaved}
      onCreateNote={() => startNewNote("")}
      onDirtyChange={setIsDirty}
    />
  ) : (
    <div className="flex h-full flex-col items-center justify-center gap-4 p-6 text-center text-muted-foreground">
      {notesStatus === "no-workspace" ? (
        <p>
          Choose a folder for your notes to get started. Plumea saves each note as a Markdown file in that
          folder.
        </p>
      ) : (
        <>
          <p>Get started by creating a note or selecting one from the list.</p>
          <Button data-editor-start="" onClick={() => startNewNote("")}>
            <FilePlus aria-hidden /> Create Note
          </Button>
        </>
      )}
    </div>
  );

  return (
    <AppLayout>
      {/* The list and the editor carry the page's visible headings; this names the page itself. */}
      <h1 className="sr-only">Notes</h1>
      <NotesWarningNotice />
      {/* Notes carry tags: a new tag name met while the tag list is held back is not saved. */}
      <BlockedFileNotice group="notes-bundle" changes="tag changes" className="m-2" />
      {paneWidth.ready ? (
        <ListDetailLayout
          listLabel="Notes"
          detailLabel="Editor"
          list={
            <NotesList
              activeNoteId={newNote ? null : (activeNote?.id ?? null)}
              onSelectNote={openNote}
              onRenameNote={setRenameTarget}
              onMoveNote={setMoveTarget}
              onDeleteNote={setDeleteTarget}
              onCreateNote={startNewNote}
            />
          }
          detail={detail}
          activePane={activePane}
          onPaneChange={setActivePane}
          listDefaultSize={20}
          listMaxSize={70}
          listDefaultPx={paneWidth.listDefaultPx}
          listMinPx={paneWidth.listMinPx}
          storageKey="notes"
        />
      ) : null}
      <RenameNoteDialog note={renameTarget} onClose={() => setRenameTarget(null)} />
      <MoveNoteDialog note={moveTarget} onClose={() => setMoveTarget(null)} />
      <DeleteNoteDialog note={deleteTarget} onClose={() => setDeleteTarget(null)} />
      <DiscardChangesDialog {...dialog} noteTitle={newNote ? null : (activeNote?.title ?? null)} />
    </AppLayout>
  );
}
