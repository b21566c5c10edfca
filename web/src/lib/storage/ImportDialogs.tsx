import { useCallback, useEffect, useId, useState } from "react";
import {
  importInputs,
  importWriteFailedToast,
  migrationFailedToast,
  migrationToast,
  nothingReadableToast,
  pickedImportToast,
  pickFailedToast,
  pickImportFiles,
  type ImportSelection,
  type ImportToast,
} from "./importFiles";
import { SOURCE_LABELS } from "./legacyImport";
import type { Note } from "./noteTypes";
import { useNotes } from "./NotesProvider";
import { foldersInTreeOrder } from "./scan";
import { useWorkspace } from "./WorkspaceProvider";

// Plain elements for now; they carry the texts and behaviour, the look comes from the UI kit later.

export type ShowToast = (toast: ImportToast) => void;

const MAX_LISTED_TITLES = 8;
const notesWord = (count: number) => (count === 1 ? "note" : "notes");

/** The one-time offer to import older notes; shown whenever `pendingMigration` is set. */
export function LegacyImportDialog({ onToast = () => undefined }: { onToast?: ShowToast }) {
  const { pendingMigration, runMigration, dismissMigration } = useNotes();
  const [busy, setBusy] = useState(false);
  const titleId = useId();
  if (!pendingMigration) return null;
  const { total, titles, found } = pendingMigration;
  const many = total !== 1;

  const run = async () => {
    setBusy(true);
    try {
      const result = await runMigration();
      if (result) onToast(migrationToast(result));
    } catch (error) {
      console.error("Failed to import old notes", error);
      onToast(migrationFailedToast(error));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div role="dialog" aria-modal="true" aria-labelledby={titleId} onKeyDown={(event) => event.key === "Escape" && !busy && dismissMigration()}>
      <h2 id={titleId}>{`Import ${total} older ${notesWord(total)}?`}</h2>
      <p>
        {`Plumea found ${many ? "notes" : "a note"} in ${found.map((source) => SOURCE_LABELS[source.source]).join(" and ")}. ` +
          `Importing writes ${many ? "them" : "it"} into your workspace folder as Markdown files. Nothing is removed from the old storage.`}
      </p>
      <ul style={{ maxHeight: "12rem", overflowY: "auto", fontFamily: "monospace" }}>
        {titles.slice(0, MAX_LISTED_TITLES).map((title, index) => (
          <li key={index} style={{ overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>
            {title}
          </li>
        ))}
        {titles.length > MAX_LISTED_TITLES && <li>{`and ${titles.length - MAX_LISTED_TITLES} more`}</li>}
      </ul>
      <p>Everything lands at the top level of your workspace. You can move notes into folders afterwards.</p>
      <button type="button" disabled={busy} onClick={dismissMigration}>
        Not now
      </button>
      <button type="button" disabled={busy} aria-busy={busy} onClick={run}>
        {`Import ${notesWord(total)}`}
      </button>
    </div>
  );
}

export interface ImportDestinationDialogProps {
  selection: ImportSelection | null;
  isBusy: boolean;
  onConfirm(folder: string): void;
  onCancel(): void;
}

export function ImportDestinationDialog({ selection, isBusy, onConfirm, onCancel }: ImportDestinationDialogProps) {
  const { scan } = useWorkspace();
  const [folder, setFolder] = useState("");
  const titleId = useId();
  const selectId = useId();
  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- a new selection starts at the root again
    setFolder("");
  }, [selection]);
  if (!selection) return null;
  const readable = selection.sources.length;
  const rootName = scan?.root.name ?? "Workspace";
  const folders = scan ? foldersInTreeOrder(scan) : [];

  return (
    <div role="dialog" aria-modal="true" aria-labelledby={titleId} onKeyDown={(event) => event.key === "Escape" && !isBusy && onCancel()}>
      <h2 id={titleId}>{`Import ${readable} ${readable === 1 ? "file" : "files"}`}</h2>
      <p>Each file becomes a new note in the folder you choose. The files you picked are copied and never changed.</p>
      <div style={{ maxHeight: "8rem", overflowY: "auto" }}>{selection.sources.map((source) => source.name).join(", ")}</div>
      <label htmlFor={selectId}>Destination folder</label>
      <select id={selectId} value={folder} onChange={(event) => setFolder(event.target.value)}>
        <option value="" disabled hidden>
          Choose a folder
        </option>
        {(folders.length > 0 ? folders : [{ path: "" }]).map((node) => (
          <option key={node.path} value={node.path}>
            {node.path === "" ? rootName : `${rootName}/${node.path}`}
          </option>
        ))}
      </select>
      {selection.failures.length > 0 && (
        <p role="alert">{`${selection.failures.length} ${selection.failures.length === 1 ? "file" : "files"} could not be read and will be skipped.`}</p>
      )}
      <button type="button" disabled={isBusy} onClick={onCancel}>
        Cancel
      </button>
      <button type="button" disabled={readable === 0 || isBusy} onClick={() => onConfirm(folder)}>
        Import
      </button>
    </div>
  );
}

/**
 * The Markdown import flow: `start()` picks files, the returned dialog props
 * drive `ImportDestinationDialog`, and `onImported` receives the last new note
 * (the caller makes it active and goes to the notes page).
 */
export function useMarkdownImport({ onToast, onImported }: { onToast: ShowToast; onImported(note: Note): void }) {
  const { addNotes } = useNotes();
  const [selection, setSelection] = useState<ImportSelection | null>(null);
  const [isBusy, setBusy] = useState(false);

  const start = useCallback(async () => {
    let picked: ImportSelection | null;
    try {
      picked = await pickImportFiles();
    } catch (error) {
      console.error("Failed to read the selected files", error);
      onToast(pickFailedToast(error));
      return;
    }
    if (!picked) return;
    if (picked.sources.length === 0) {
      onToast(nothingReadableToast(picked));
      return;
    }
    setSelection(picked);
  }, [onToast]);

  const onConfirm = useCallback(
    async (folder: string) => {
      if (!selection) return;
      setBusy(true);
      try {
        const outcome = await addNotes(importInputs(selection), folder);
        setSelection(null);
        const last = outcome.created[outcome.created.length - 1];
        if (last) onImported(last);
        onToast(pickedImportToast(selection, outcome, folder));
      } catch (error) {
        console.error("Failed to import Markdown files", error);
        onToast(importWriteFailedToast(error));
      } finally {
        setBusy(false);
      }
    },
    [selection, addNotes, onImported, onToast],
  );

  return { start, dialogProps: { selection, isBusy, onConfirm, onCancel: () => setSelection(null) } satisfies ImportDestinationDialogProps };
}
