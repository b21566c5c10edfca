/* eslint-disable react-hooks/set-state-in-effect -- this provider mirrors storage that lives outside React: its effects reset and fill state when the root or scan changes. */
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import {
  createWorkspaceDirectory,
  deleteWorkspaceEntry,
  moveWorkspaceEntry,
  previewWorkspaceDeletion,
  renameWorkspaceEntry,
  type DeletionPreview,
} from "@/lib/bridge";
import { messageOr } from "./errors";
import { useFileSystem } from "./FileSystemProvider";
import { takeEarlyScan } from "./earlyScan";
import { NoteJournal } from "./noteJournal";
import { joinLabel, splitLabel } from "./paths";
import { scanWorkspace, unreadableFoldersText, type WorkspaceScan } from "./scan";
import { rootKey, type StorageRoot } from "./types";
import { useLatest } from "./useLatest";

export type ScanStatus = "idle" | "scanning" | "ready" | "error";

export interface WorkspaceContextValue {
  scanStatus: ScanStatus;
  scan: WorkspaceScan | null;
  lastError: string | null;
  /** Open folder labels; always holds "" (the root) once a root is loaded. */
  expandedDirectories: ReadonlySet<string>;
  /** Folder actions exist only for an approved desktop folder. */
  canManageDirectories: boolean;
  refresh(): Promise<WorkspaceScan | null>;
  toggleDirectory(label: string): void;
  setDirectoryExpanded(label: string, open: boolean): void;
  /** Opens the root and every parent of `label` (not the label itself). */
  revealPath(label: string): void;
  createDirectory(parentLabel: string, name: string): Promise<string>;
  renameEntry(label: string, newName: string): Promise<string>;
  moveEntry(label: string, destinationLabel: string): Promise<string>;
  deleteEntry(label: string): Promise<true>;
  previewDeletion(label: string): Promise<DeletionPreview | null>;
  /** The page's changes to note files, shared with the note store (see `NoteJournal`). */
  noteJournal: NoteJournal;
}

const WorkspaceContext = createContext<WorkspaceContextValue | null>(null);

export function useWorkspace(): WorkspaceContextValue {
  const value = useContext(WorkspaceContext);
  if (!value) throw new Error("useWorkspace must be used within a WorkspaceProvider");
  return value;
}

const SAVE_DELAY_MS = 500;
/** Said while the scan left out folders nested deeper than it reads. */
export const TRUNCATED_TEXT = "This folder nests deeper than Plumea scans. Some directories were skipped.";
const NO_FOLDER_ACTIONS = "Folder actions are only available in the Plumea desktop app.";

/** Desktop roots, app storage included, are approved natively; a browser folder has no commands. */
export function canManage(root: StorageRoot | null): boolean {
  return root?.kind === "desktop";
}

function parentsOf(label: string): string[] {
  const segments = splitLabel(label);
  const parents = [""];
  for (let i = 1; i < segments.length; i++) parents.push(segments.slice(0, i).join("/"));
  return parents;
}

function actionFailureText(error: unknown): string {
  return typeof error === "string" ? error : messageOr(error, "That action failed.");
}

export function WorkspaceProvider({ children }: { children: ReactNode }) {
  const { status, rootHandle, sidecar } = useFileSystem();
  const [scanStatus, setScanStatus] = useState<ScanStatus>("idle");
  const [scan, setScan] = useState<WorkspaceScan | null>(null);
  const [lastError, setLastError] = useState<string | null>(null);
  const [expandedDirectories, setExpanded] = useState<ReadonlySet<string>>(() => new Set());
  const [loadedRoot, setLoadedRoot] = useState<StorageRoot | null>(null);
  const [scanRoot, setScanRoot] = useState<StorageRoot | null>(null);
  const [noteJournal] = useState(() => new NoteJournal());
  const ready = status === "ready" && rootHandle !== null;
  const readyRoot = ready ? rootHandle : null;
  const rootRef = useLatest(readyRoot);
  // Right after a change of folder the last scan still belongs to the old one: never show it.
  const scanIsCurrent = readyRoot !== null && scanRoot === readyRoot;
  const shownScan = scanIsCurrent ? scan : null;
  const shownStatus: ScanStatus = readyRoot === null ? "idle" : scanIsCurrent ? scanStatus : "scanning";

  // Scans can overlap (the window's focus, a rename, a refresh): only the latest one started
  // may set the listing, or a slow older one would bring back files as they were before.
  const latestScan = useRef(0);
  const runScan = useCallback(
    async (root: StorageRoot | null): Promise<WorkspaceScan | null> => {
      if (!root) return null;
      const scanNumber = ++latestScan.current;
      const superseded = () => rootRef.current !== root || latestScan.current !== scanNumber;
      setScanRoot(root);
      setScanStatus("scanning");
      try {
        const mark = noteJournal.mark();
        const result = await (takeEarlyScan(root) ?? scanWorkspace(root));
        noteJournal.markScan(result, mark);
        if (superseded()) return result;
        setScan(result);
        setScanStatus("ready");
        setLastError(result.truncated ? TRUNCATED_TEXT : unreadableFoldersText(result));
        return result;
      } catch (error) {
        console.error("Failed to scan the workspace", error);
        if (superseded()) return null;
        setScan(null);
        setScanStatus("error");
        setLastError(messageOr(error, "Unable to read the workspace folder."));
        return null;
      }
    },
    [rootRef, noteJournal],
  );

  useEffect(() => {
    // The scan follows the storage root, which lives outside this provider.
    setLoadedRoot(null);
    if (!readyRoot) {
      setScan(null);
      setScanStatus("idle");
      return;
    }
    let stale = false;
    // The open folders and the scan are read together: neither needs the other.
    const viewState = sidecar.loadViewState(readyRoot).then((stored) => {
      if (stale) return stored;
      setExpanded(new Set(["", ...stored.expandedDirectories]));
      setLoadedRoot(readyRoot);
      return stored;
    });
    void (async () => {
      const [stored, result] = await Promise.all([viewState, runScan(readyRoot)]);
      if (stale || !result || stored.expandedDirectories.length > 0) return;
      setExpanded((current) => new Set([...current, ...result.root.directories.map((node) => node.path)]));
    })();
    return () => {
      stale = true;
    };
  }, [readyRoot, runScan, sidecar]);

  // Saves the open folders half a second after the last change, only once the root's own state was read.
  useEffect(() => {
    if (!loadedRoot || loadedRoot !== readyRoot) return;
    const timer = setTimeout(() => {
      sidecar.saveViewState(loadedRoot, expandedDirectories).catch((error) => {
        console.error("Failed to save the open folders", error);
      });
    }, SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [expandedDirectories, loadedRoot, readyRoot, sidecar]);

  const setDirectoryExpanded = useCallback((label: string, open: boolean) => {
    setExpanded((current) => {
      if (current.has(label) === open) return current;
      const next = new Set(current);
      if (open) next.add(label);
      else next.delete(label);
      return next;
    });
  }, []);

  const toggleDirectory = useCallback((label: string) => {
    setExpanded((current) => {
      const next = new Set(current);
      if (next.has(label)) next.delete(label);
      else next.add(label);
      return next;
    });
  }, []);

  const revealPath = useCallback((label: string) => {
    setExpanded((current) => {
      const missing = parentsOf(label).filter((parent) => !current.has(parent));
      return missing.length === 0 ? current : new Set([...current, ...missing]);
    });
  }, []);

  const manageable = canManage(readyRoot);
  const refresh = useCallback(() => runScan(rootRef.current), [runScan, rootRef]);

  // Another device (a sync engine) may have added, changed or removed notes while the window was
  // in the background: the list follows the folder when the window comes back.
  const focusScan = useRef<Promise<unknown> | null>(null);
  useEffect(() => {
    if (!readyRoot) return;
    const onFocus = () => {
      if (focusScan.current) return;
      focusScan.current = refresh().finally(() => (focusScan.current = null));
    };
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [readyRoot, refresh]);

  const runAction = useCallback(
    async <T,>(
      command: () => Promise<T>,
      after: (result: T) => void,
      moved?: (result: T) => { from: string; to: string | null },
    ): Promise<T> => {
      const root = rootRef.current;
      if (!root || !canManage(root)) {
        setLastError(NO_FOLDER_ACTIONS);
        throw new Error(NO_FOLDER_ACTIONS);
      }
      let result: T;
      try {
        // No note write runs while a folder changes; the store follows the change before the
        // next one, so the open note's next save goes to its new place.
        result = await noteJournal.exclusive(async () => {
          const done = await command();
          if (moved) noteJournal.record(rootKey(root), { kind: "folder", ...moved(done) });
          return done;
        });
      } catch (error) {
        const text = actionFailureText(error);
        console.error("Workspace directory action failed", error);
        setLastError(text);
        throw new Error(text);
      }
      setLastError(null);
      await runScan(rootRef.current);
      after(result);
      return result;
    },
    [runScan, rootRef, noteJournal],
  );

  const value = useMemo<WorkspaceContextValue>(
    () => ({
      scanStatus: shownStatus,
      scan: shownScan,
      lastError,
      expandedDirectories,
      canManageDirectories: manageable,
      refresh,
      toggleDirectory,
      setDirectoryExpanded,
      revealPath,
      createDirectory: (parentLabel, name) =>
        runAction(
          () => createWorkspaceDirectory(joinLabel(parentLabel, name.trim())),
          (label) => {
            revealPath(label);
            setDirectoryExpanded(parentLabel, true);
          },
        ),
      renameEntry: (label, newName) =>
        runAction(
          () => renameWorkspaceEntry(label, newName),
          () => undefined,
          (renamed) => ({ from: label, to: renamed }),
        ),
      moveEntry: (label, destinationLabel) =>
        runAction(
          () => moveWorkspaceEntry(label, destinationLabel),
          (moved) => revealPath(moved),
          (moved) => ({ from: label, to: moved }),
        ),
      deleteEntry: (label) =>
        runAction(
          async () => {
            await deleteWorkspaceEntry(label);
            return true as const;
          },
          () => setDirectoryExpanded(label, false),
          () => ({ from: label, to: null }),
        ),
      async previewDeletion(label) {
        if (!canManage(rootRef.current)) return null;
        try {
          return await previewWorkspaceDeletion(label);
        } catch (error) {
          console.error("Failed to count what a delete would remove", error);
          return null;
        }
      },
      noteJournal,
    }),
    [
      shownStatus,
      shownScan,
      lastError,
      expandedDirectories,
      manageable,
      refresh,
      toggleDirectory,
      setDirectoryExpanded,
      revealPath,
      runAction,
      rootRef,
      noteJournal,
    ],
  );

  return <WorkspaceContext.Provider value={value}>{children}</WorkspaceContext.Provider>;
}
