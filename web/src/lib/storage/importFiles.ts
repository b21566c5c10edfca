import { dialog, fs, isDesktopEnvironment } from "@/lib/bridge";
import { errorText } from "./errors";
import { parseFrontMatter } from "./format/frontMatter";
import { noteTitleFromPath } from "./format/noteFile";
import { plural } from "./loadNotes";
import type { MigrationResult } from "./legacyImport";
import type { NoteInput } from "./NotesProvider";
import type { Note } from "./noteTypes";
import { pickerWindow } from "./browserTypes";

export interface ImportSelection {
  sources: { name: string; text: string }[];
  failures: { name: string; message: string }[];
}

/** A toast as the import flows want it shown. */
export interface ImportToast {
  title: string;
  description?: string;
  destructive: boolean;
}

const fileName = (path: string) => path.split(/[\\/]/).filter(Boolean).pop() ?? path;

async function pickOnDesktop(): Promise<ImportSelection | null> {
  const answer = await dialog.open({
    multiple: true,
    directory: false,
    title: "Choose Markdown files to import",
    filters: [{ name: "Markdown", extensions: ["md", "markdown", "txt"] }],
  });
  const paths = answer === null ? [] : Array.isArray(answer) ? answer : [answer];
  if (paths.length === 0) return null;
  const selection: ImportSelection = { sources: [], failures: [] };
  for (const path of paths) {
    const name = fileName(path);
    try {
      selection.sources.push({ name, text: await fs.readTextFile(path) });
    } catch (error) {
      selection.failures.push({ name, message: errorText(error) });
    }
  }
  return selection;
}

async function pickInBrowser(): Promise<ImportSelection | null> {
  const picker = pickerWindow()?.showOpenFilePicker;
  if (!picker) throw new Error("This browser cannot open local files.");
  let handles: FileSystemFileHandle[];
  try {
    handles = await picker({
      multiple: true,
      types: [
        {
          description: "Markdown Files",
          accept: { "text/markdown": [".md", ".markdown"], "text/plain": [".txt"] },
        },
      ],
    });
  } catch (error) {
    if ((error as { name?: unknown })?.name === "AbortError") return null;
    throw error;
  }
  const selection: ImportSelection = { sources: [], failures: [] };
  for (const handle of handles) {
    try {
      selection.sources.push({ name: handle.name, text: await (await handle.getFile()).text() });
    } catch (error) {
      selection.failures.push({ name: handle.name, message: errorText(error) });
    }
  }
  return selection;
}

/** Lets the user pick Markdown or text files; null when cancelled. The files are only read. */
export function pickImportFiles(): Promise<ImportSelection | null> {
  return isDesktopEnvironment() ? pickOnDesktop() : pickInBrowser();
}

/** One note per file; a file's own front matter is read as a note file's, never buried in the body. */
export function importInputs(selection: ImportSelection): NoteInput[] {
  return selection.sources.map((source) => {
    const title = noteTitleFromPath(source.name);
    const doc = parseFrontMatter(source.text);
    return doc.hasFrontmatter
      ? { title, content: doc.body, fileText: source.text }
      : { title, content: source.text };
  });
}

export const nothingReadableToast = (selection: ImportSelection): ImportToast => ({
  title: "Nothing was imported",
  description: selection.failures.map((failure) => failure.name).join(", "),
  destructive: true,
});

export const pickFailedToast = (error: unknown): ImportToast => ({
  title: "Import failed",
  description: error instanceof Error && error.message ? error.message : "Unable to read the selected files.",
  destructive: true,
});

export function pickedImportToast(
  selection: ImportSelection,
  outcome: { created: Note[]; failures: { title: string }[] },
  folder: string,
): ImportToast {
  if (outcome.created.length === 0) {
    return {
      title: "Nothing was imported",
      description: outcome.failures.map((failure) => failure.title).join(", "),
      destructive: true,
    };
  }
  const skipped = selection.failures.length + outcome.failures.length;
  const title = `${plural(outcome.created.length, "note")} imported`;
  if (skipped > 0)
    return { title, description: `${plural(skipped, "file")} could not be imported.`, destructive: true };
  return {
    title,
    description: `Added to ${folder === "" ? "the workspace root" : folder}.`,
    destructive: false,
  };
}

export const importWriteFailedToast = (error: unknown): ImportToast => ({
  title: "Import failed",
  description:
    error instanceof Error && error.message ? error.message : "Unable to write the imported notes.",
  destructive: true,
});

export function migrationToast(result: MigrationResult): ImportToast {
  const written = result.written.length;
  const failed = result.failures.length;
  if (written === 0)
    return {
      title: "Nothing was imported",
      description: "Your old notes were left alone.",
      destructive: true,
    };
  const title = `${plural(written, "note")} imported`;
  if (failed > 0)
    return {
      title,
      description: `${failed} could not be written. Your old notes were left alone.`,
      destructive: true,
    };
  return {
    title,
    description: "They are in your workspace folder now. Your old notes were left alone.",
    destructive: false,
  };
}

export const migrationFailedToast = (error: unknown): ImportToast => ({
  title: "Import failed",
  description:
    error instanceof Error && error.message
      ? error.message
      : "Unable to write the old notes. Nothing was removed.",
  destructive: true,
});
