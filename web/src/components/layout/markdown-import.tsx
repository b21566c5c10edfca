import { useCallback } from "react";
import { useNavigate } from "react-router";
import { toast } from "@/components/ui/use-toast";
import {
  ImportDestinationDialog,
  LegacyImportDialog,
  useMarkdownImport as useImportFlow,
  useNotes,
  type ImportToast,
  type Note,
} from "@/lib/storage";

export function showImportToast({ title, description, destructive }: ImportToast) {
  toast({ title, description, variant: destructive ? "destructive" : undefined });
}

/** File > Import Markdown...: the storage layer's import flow, ending on the notes page with the last new note. */
export function useMarkdownImport() {
  const { setActiveNote } = useNotes();
  const navigate = useNavigate();
  const onImported = useCallback(
    (note: Note) => {
      setActiveNote(note);
      navigate("/");
    },
    [setActiveNote, navigate],
  );
  const { start, dialogProps } = useImportFlow({ onToast: showImportToast, onImported });
  return { start, dialog: <ImportDestinationDialog {...dialogProps} /> };
}

export function LegacyImport() {
  return <LegacyImportDialog onToast={showImportToast} />;
}
