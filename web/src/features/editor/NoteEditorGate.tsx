import { useEffect, useState } from "react";
import { messageOr, useNotes } from "@/lib/storage";
import { LoadedNoteEditor, type NoteEditorProps } from "./NoteEditor";

/**
 * Edits one note, or a new one that its first save creates in `directory`. A note listed
 * before its body arrived is read first: the editor only ever starts from the note's text.
 */
export function NoteEditor(props: NoteEditorProps) {
  const { ensureNoteBody } = useNotes();
  const waitingId = props.note?.bodyPending ? props.note.id : null;
  const [failure, setFailure] = useState<{ id: string; text: string } | null>(null);

  useEffect(() => {
    if (waitingId === null) return;
    let left = false;
    ensureNoteBody(waitingId).catch((error: unknown) => {
      if (!left) setFailure({ id: waitingId, text: messageOr(error, "Unable to read this note.") });
    });
    return () => {
      left = true;
    };
  }, [waitingId, ensureNoteBody]);

  if (waitingId !== null) {
    const text = failure?.id === waitingId ? failure.text : "Loading note...";
    return (
      <p role={failure?.id === waitingId ? "alert" : "status"} className="p-6 text-sm text-muted-foreground">
        {text}
      </p>
    );
  }
  return <LoadedNoteEditor {...props} />;
}
