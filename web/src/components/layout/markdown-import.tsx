import { useCallback, useState } from "react";
import { useNavigate } from "react-router";
import { toast } from "@/components/ui/use-toast";
import { ImportDestinationDialog, noteTitleFromPath, pickImportFiles, useNotes, type PickedFiles } from "./storage-deps";

function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}

function errorMessage(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** The Markdown import flow: pick files, choose a destination folder, write the notes. */
export function useMarkdownImport() {
  const { addNotes, setActiveNote } = useNotes();
  const navigate = useNavigate();
  const [selection, setSelection] = useState<PickedFiles | null>(null);
  const [isBusy, setIsBusy] = useState(false);

  const start = useCallback(async () => {
    let picked: PickedFiles | null;
    try {
      picked = await pickImportFiles();
    } catch (error) {
      console.error("Failed to read the selected files", error);
      toast({
        title: "Import failed",
        description: errorMessage(error, "Unable to read the selected files."),
        variant: "destructive",
      });
      return;
    }
    if (!picked) return;
    if (picked.sources.length === 0) {
      toast({
        title: "Nothing was imported",
        description: picked.failures.map((failure) => failure.name).join(", "),
        variant: "destructive",
      });
      return;
    }
    setSelection(picked);
  }, []);

  const confirm = useCallback(
    async (folder: string) => {
      if (!selection) return;
      setIsBusy(true);
      try {
        const inputs = selection.sources.map((file) => ({ title: noteTitleFromPath(file.name), content: file.text }));
        const { created, failures } = await addNotes(inputs, folder);
        setSelection(null);
        const failureCount = selection.failures.length + failures.length;
        if (created.length === 0) {
          toast({
            title: "Nothing was imported",
            description: failures.map((failure) => failure.title).join(", "),
            variant: "destructive",
          });
          return;
        }
        setActiveNote(created[created.length - 1]);
        navigate("/");
        toast({
          title: `${plural(created.length, "note")} imported`,
          description:
            failureCount > 0
              ? `${plural(failureCount, "file")} could not be imported.`
              : `Added to ${folder || "the workspace root"}.`,
          variant: failureCount > 0 ? "destructive" : undefined,
        });
      } catch (error) {
        console.error("Failed to import Markdown files", error);
        toast({
          title: "Import failed",
          description: errorMessage(error, "Unable to write the imported notes."),
          variant: "destructive",
        });
      } finally {
        setIsBusy(false);
      }
    },
    [selection, addNotes, setActiveNote, navigate],
  );

  const dialog = (
    <ImportDestinationDialog
      selection={selection}
      isBusy={isBusy}
      onConfirm={confirm}
      onCancel={() => setSelection(null)}
    />
  );

  return { start, dialog };
}
