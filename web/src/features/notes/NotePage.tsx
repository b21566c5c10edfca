import { NotesWarningNotice } from "@/components/storage/storage-notices";
import { useCallback, useEffect, useRef, useState } from "react";
import { ArrowLeft } from "lucide-react";
import { useNavigate, useParams } from "react-router";
import { AppLayout } from "@/components/layout/app-layout";
import { focusNoteRowWhenDrawn } from "@/components/layout/note-row-return";
import { Button } from "@/components/ui/button";
import { toast } from "@/components/ui/use-toast";
import { NoteEditor } from "@/features/editor";
import {
  NOTE_DELETED,
  NOTE_PATH_CHANGED,
  useFileSystem,
  useNotes,
  type Note,
  type NoteDeletedDetail,
  type NotePathChangedDetail,
} from "@/lib/storage";
import { DiscardChangesDialog } from "./DiscardChangesDialog";
import { useDiscardGuard } from "./useDiscardGuard";

/** The address of one note: its id (a workspace label that may hold "/") as one path segment. */
export const notePagePath = (id: string) => `/note/${encodeURIComponent(id)}`;

/** One note in the editor, reached by its id. */
export function NotePage() {
  const { id = "" } = useParams();
  const { notes, notesStatus } = useNotes();
  const { status: storageStatus } = useFileSystem();
  const navigate = useNavigate();
  const listed = notes.find((candidate) => candidate.id === id);
  // A note whose file went away (another device deleted it) stays open while it holds edits:
  // its editor asks whether to keep it or let it go.
  const [dirty, setDirty] = useState(false);
  // Leaving with edits that would not be written on the way out asks first, as the Notes page
  // does (with autosave on, the closing editor writes them); the address following the note's
  // new id is no leaving.
  const following = useRef<string | null>(null);
  const { setIsDirty: setUnwritten, dialog } = useDiscardGuard((pathname) => pathname === following.current);
  const followTo = useCallback(
    (to: string) => {
      following.current = notePagePath(to);
      void navigate(notePagePath(to), { replace: true });
    },
    [navigate],
  );
  const [lastListed, setLastListed] = useState<Note | undefined>(listed);
  if (listed && listed !== lastListed) setLastListed(listed);
  const note = listed ?? (dirty && lastListed?.id === id ? lastListed : undefined);
  const [renamedTo, setRenamedTo] = useState<string | null>(null);
  const [editorKey, setEditorKey] = useState(0);
  const [shownId, setShownId] = useState(id);
  if (shownId !== id) {
    // Another note gets a fresh editor; the same note under its new id keeps the one it has.
    setShownId(id);
    if (renamedTo !== id) setEditorKey((key) => key + 1);
  }

  // A new title or folder gives the note a new id: the address follows it, so the editor stays.
  useEffect(() => {
    const onPathChanged = (event: Event) => {
      const { from, to } = (event as CustomEvent<NotePathChangedDetail>).detail;
      if (from !== id) return;
      setRenamedTo(to);
      followTo(to);
    };
    const onDeleted = (event: Event) => {
      if ((event as CustomEvent<NoteDeletedDetail>).detail.path !== id) return;
      setDirty(false);
      setLastListed(undefined);
    };
    window.addEventListener(NOTE_PATH_CHANGED, onPathChanged);
    window.addEventListener(NOTE_DELETED, onDeleted);
    return () => {
      window.removeEventListener(NOTE_PATH_CHANGED, onPathChanged);
      window.removeEventListener(NOTE_DELETED, onDeleted);
    };
  }, [id, followTo]);

  // "no-workspace" is also the store's state before storage has started: only once storage
  // settled without a ready folder does it mean the note cannot come.
  const storageSettled = storageStatus !== "uninitialized" && storageStatus !== "ready";
  const settled =
    notesStatus === "ready" || notesStatus === "error" || (notesStatus === "no-workspace" && storageSettled);

  // "Save a copy" moves the editor to the copy: the address follows, and the editor stays.
  const followSaved = (saved: Note) => {
    if (saved.id === id) return;
    setRenamedTo(saved.id);
    followTo(saved.id);
  };
  useEffect(() => {
    // While the address moves to a renamed note, the old id is missing only for a moment.
    if (!settled || note || (renamedTo !== null && renamedTo !== id)) return;
    toast({
      title: "Note not found",
      description: "The note you're looking for doesn't exist",
      variant: "destructive",
    });
    void navigate("/");
  }, [settled, note, navigate, renamedTo, id]);

  return (
    <AppLayout>
      <h1 className="sr-only">{note?.title || "Note"}</h1>
      <div className="flex h-full min-h-0 flex-col">
        <div className="flex items-center border-b border-border px-2 py-1">
          <Button
            variant="ghost"
            size="sm"
            onClick={() => {
              focusNoteRowWhenDrawn(id);
              void navigate(-1);
            }}
          >
            <ArrowLeft aria-hidden /> Back
          </Button>
        </div>
        <NotesWarningNotice />
        <div className="min-h-0 flex-1">
          {note ? (
            <NoteEditor
              key={editorKey}
              note={note}
              missingFromList={!listed && notesStatus === "ready"}
              onDirtyChange={setDirty}
              onUnwrittenChange={setUnwritten}
              onSave={followSaved}
              onCreateNote={() => void navigate("/", { state: { createNote: true } })}
            />
          ) : (
            <p className="p-6 text-sm text-muted-foreground">Loading note...</p>
          )}
        </div>
      </div>
      <DiscardChangesDialog {...dialog} noteTitle={note?.title ?? null} />
    </AppLayout>
  );
}
