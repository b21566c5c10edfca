import { useCallback } from "react";
import { useNavigate } from "react-router";
import { toast } from "@/components/ui/use-toast";
import {
  ImportDestinationDialog,
  LegacyImportDialog,
  useMarkdownImport as useImportFlow,
} from "@/components/storage/ImportDialogs";
import type { ImportToast, Note } from "@/lib/storage";

export function showImportToast({ title, description, destructive }: ImportToast) {
  toast({ title, description, variant: destructive ? "destructive" : undefined });
}

/** File > Import Markdown...: the storage layer's import flow, ending on the notes page with the last new note. */
export function useMarkdownImport() {
  const navigate = useNavigate();
  // The notes page opens it as any other note: through its unsaved-edits guard, in a fresh editor.
  const onImported = useCallback(
    (note: Note) => {
      void navigate("/", { state: { openNote: note.id } });
    },
    [navigate],
  );
  const { start, dialogProps } = useImportFlow({ onToast: showImportToast, onImported });
  return { start, dialog: <ImportDestinationDialog {...dialogProps} /> };
}

export function LegacyImport() {
  return <LegacyImportDialog onToast={showImportToast} />;
}
