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
import { directoryStore } from "./directoryStore";
import { startEarlyScan } from "./earlyScan";
import { settleBeforeRootChange } from "./beforeRootChange";
import { isAbortError, messageOr } from "./errors";
import {
  prepareRoot,
  SidecarFiles,
  type BlockedFile,
  type ConflictCopy,
  type ConversationMap,
  type ImageSaveOptions,
  type LoadedNotesBundle,
  type NotesBundle,
} from "./sidecarFiles";
import type { StorageRoot, StorageStatus } from "./types";
import type { Tally } from "./recordShapes";
import { keepEmpty } from "./keepEmpty";
import { useLatest } from "./useLatest";

export interface FileSystemContextValue {
  status: StorageStatus;
  isSupported: boolean;
  rootHandle: StorageRoot | null;
  lastError: string | null;
  /**
   * Page files that exist but could not be read. Their saves are refused for
   * this root until they load, so the defaults never replace them; show `reason`.
   */
  blockedFiles: BlockedFile[];
  /** Conflict copies of the data files that hold versions the page could not merge on its own. */
  conflictCopies: ConflictCopy[];
  /** How many records of each kind the data files hold that are not of their shape (kept in the files). */
  unreadableRecords: Tally;
  /** Adds the copy's versions beside this side's (as records of their own) and removes the copy. */
  mergeConflictCopy(copy: string): Promise<void>;
  /** Stops showing the copy while the page runs; it stays in the folder. */
  dismissConflictCopy(copy: string): void;
  selectDirectory(): Promise<boolean>;
  reconnectToPersisted(): Promise<boolean>;
  /** False when the folder stayed because the open note's edits could not be written first. */
  forgetDirectory(): Promise<boolean>;
  saveNotesBundle(bundle: NotesBundle): Promise<void>;
  loadNotesBundle(): Promise<LoadedNotesBundle | null>;
  saveTodos(lists: unknown[]): Promise<void>;
  loadTodos<T = unknown>(): Promise<T[] | null>;
  saveAiConversations(map: ConversationMap): Promise<void>;
  /** The stored envelope's content through `read` (the conversation reader), or null. */
  loadAiConversations<T = unknown>(read?: (stored: unknown) => T): Promise<T | null>;
  saveGeneratedImage(blob: Blob, options?: ImageSaveOptions): Promise<string | null>;
  /** The sidecar-file service of the current provider, for the other storage providers. */
  sidecar: SidecarFiles;
}

const FileSystemContext = createContext<FileSystemContextValue | null>(null);

export function useFileSystem(): FileSystemContextValue {
  const value = useContext(FileSystemContext);
  if (!value) throw new Error("useFileSystem must be used within a FileSystemProvider");
  return value;
}

export function FileSystemProvider({ children }: { children: ReactNode }) {
  const [isSupported] = useState(() => directoryStore.isSupported());
  const [status, setStatus] = useState<StorageStatus>(isSupported ? "uninitialized" : "unsupported");
  const [rootHandle, setRootHandle] = useState<StorageRoot | null>(null);
  const [lastError, setLastError] = useState<string | null>(null);
  const [sidecar] = useState(() => new SidecarFiles());
  const [blockedFiles, setBlockedFiles] = useState<BlockedFile[]>([]);
  const remembered = useRef<StorageRoot | null>(null);
  const restoring = useRef(false);
  const rootRef = useLatest(rootHandle);

  const [conflictCopies, setConflictCopies] = useState<ConflictCopy[]>([]);
  const [unreadableRecords, setUnreadableRecords] = useState<Tally>({});
  useEffect(
    () =>
      sidecar.subscribe(() => {
        setBlockedFiles((current) => keepEmpty(current, sidecar.blockedFiles(rootRef.current)));
        setConflictCopies((current) => keepEmpty(current, sidecar.conflictCopies(rootRef.current)));
        setUnreadableRecords((current) => keepEmpty(current, sidecar.unreadableRecords(rootRef.current)));
      }),
    [sidecar, rootRef],
  );
  useEffect(() => {
    // The guard lives outside React; the list shown follows the root.
    setBlockedFiles((current) => keepEmpty(current, sidecar.blockedFiles(rootHandle)));
    setConflictCopies((current) => keepEmpty(current, sidecar.conflictCopies(rootHandle)));
    setUnreadableRecords((current) => keepEmpty(current, sidecar.unreadableRecords(rootHandle)));
  }, [sidecar, rootHandle]);

  // Another device may have changed the lists, tags or boards while the window was in the background.
  useEffect(() => {
    if (status !== "ready" || !rootHandle) return;
    const onFocus = () => void sidecar.refreshSharedFiles(rootHandle);
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [sidecar, status, rootHandle]);

  const activate = useCallback(async (root: StorageRoot): Promise<boolean> => {
    try {
      if (root.kind === "browser") {
        await navigator.storage?.persist?.().catch(() => undefined);
      }
      await prepareRoot(root);
      setRootHandle(root);
      setStatus("ready");
      setLastError(null);
      return true;
    } catch (error) {
      setLastError(messageOr(error, "Failed to prepare directory handle"));
      setStatus("error");
      return false;
    }
  }, []);

  const restore = useCallback(async (): Promise<void> => {
    if (restoring.current) return;
    restoring.current = true;
    try {
      const root = await directoryStore.retrieveDirectoryHandle();
      remembered.current = root;
      if (!root) {
        setStatus("no-directory");
        return;
      }
      if ((await directoryStore.requestReadWritePermission(root)) === "granted") {
        // Approved: the folder's first scan starts beside its preparation.
        startEarlyScan(root);
        await activate(root);
      } else setStatus("needs-permission");
    } catch (error) {
      setLastError(messageOr(error, "Unknown error restoring directory handle"));
      setStatus("error");
    } finally {
      restoring.current = false;
    }
  }, [activate]);

  useEffect(() => {
    if (isSupported) void restore();
  }, [isSupported, restore]);

  const selectDirectory = useCallback(async (): Promise<boolean> => {
    if (!directoryStore.isSupported()) {
      setLastError("File system access is not supported in this browser.");
      setStatus("unsupported");
      return false;
    }
    try {
      const root = await directoryStore.selectDirectory();
      if (!root) return false;
      if ((await directoryStore.requestReadWritePermission(root)) !== "granted") {
        setStatus("needs-permission");
        setLastError("Permission denied for selected directory.");
        return false;
      }
      // A browser root takes over when activated; the desktop settled before its approval.
      if (root.kind === "browser" && !(await settleBeforeRootChange())) return false;
      await directoryStore.persistDirectoryHandle(root);
      remembered.current = root;
      return await activate(root);
    } catch (error) {
      if (isAbortError(error)) return false;
      setLastError(messageOr(error, "Unable to select directory"));
      setStatus("error");
      return false;
    }
  }, [activate]);

  const reconnectToPersisted = useCallback(async (): Promise<boolean> => {
    try {
      const root = remembered.current;
      if (!root) {
        await restore();
        return directoryStore.isDesktopEnvironment();
      }
      if (!(await directoryStore.directoryExists(root))) {
        await directoryStore.clearPersistedDirectoryHandle();
        const fallback = await directoryStore.retrieveDirectoryHandle();
        if (fallback) {
          remembered.current = fallback;
          await activate(fallback);
          setLastError(
            "The previously selected Plumea folder is no longer available. Plumea switched to app storage.",
          );
          return true;
        }
        remembered.current = null;
        setRootHandle(null);
        setStatus("no-directory");
        setLastError("The previously selected Plumea folder is no longer available.");
        return false;
      }
      if ((await directoryStore.requestReadWritePermission(root)) !== "granted") {
        setStatus("needs-permission");
        setLastError("Permission to access the stored Plumea directory is required.");
        return false;
      }
      return await activate(root);
    } catch (error) {
      setLastError(messageOr(error, "Unable to reconnect to directory"));
      setStatus("error");
      return false;
    }
  }, [activate, restore]);

  const forgetDirectory = useCallback(async (): Promise<boolean> => {
    if (!(await settleBeforeRootChange())) return false;
    await directoryStore.clearPersistedDirectoryHandle();
    if (directoryStore.isDesktopEnvironment()) {
      const fallback = await directoryStore.retrieveDirectoryHandle();
      remembered.current = fallback;
      if (fallback) await activate(fallback);
      return true;
    }
    remembered.current = null;
    setRootHandle(null);
    setStatus("no-directory");
    return true;
  }, [activate]);

  const failed = useCallback((log: string, fixed: string, error: unknown) => {
    console.error(log, error);
    setLastError(messageOr(error, fixed));
  }, []);

  const value = useMemo<FileSystemContextValue>(() => {
    const root = rootHandle;
    return {
      status,
      isSupported,
      rootHandle,
      lastError,
      blockedFiles,
      conflictCopies,
      unreadableRecords,
      selectDirectory,
      reconnectToPersisted,
      forgetDirectory,
      sidecar,
      async mergeConflictCopy(copy) {
        if (!root) return;
        try {
          await sidecar.mergeConflictCopy(root, copy);
        } catch (error) {
          failed(`Failed to merge ${copy}`, "Failed to merge the conflicting copy", error);
          throw error;
        }
      },
      dismissConflictCopy(copy) {
        if (root) sidecar.dismissConflictCopy(root, copy);
      },
      async saveNotesBundle(bundle) {
        if (!root) return;
        try {
          await sidecar.saveNotesBundle(root, bundle);
        } catch (error) {
          failed("Failed to write notes bundle", "Failed to save notes", error);
          throw error;
        }
      },
      async loadNotesBundle() {
        if (!root) return null;
        try {
          return await sidecar.loadNotesBundle(root);
        } catch (error) {
          failed("Failed to read notes bundle", "Failed to load notes", error);
          return null;
        }
      },
      async saveTodos(lists) {
        if (!root) return;
        try {
          await sidecar.saveTodos(root, lists);
        } catch (error) {
          failed("Failed to write todos", "Failed to save todos", error);
          throw error;
        }
      },
      async loadTodos<T>() {
        if (!root) return null;
        try {
          return await sidecar.loadTodos<T>(root);
        } catch (error) {
          failed("Failed to read todos", "Failed to load todos", error);
          throw error;
        }
      },
      async saveAiConversations(map) {
        if (!root) return;
        try {
          await sidecar.saveAiConversations(root, map);
        } catch (error) {
          failed("Failed to write AI conversations", "Failed to save AI conversations", error);
          throw error;
        }
      },
      async loadAiConversations<T>(read?: (stored: unknown) => T) {
        if (!root) return null;
        try {
          const stored = await sidecar.loadAiConversations(root);
          if (stored === null) return null;
          return read ? read(stored) : (stored as T);
        } catch (error) {
          failed("Failed to read AI conversations", "Failed to load AI conversations", error);
          return null;
        }
      },
      async saveGeneratedImage(blob, options) {
        if (!root) return null;
        try {
          return await sidecar.saveGeneratedImage(root, blob, options);
        } catch (error) {
          failed("Failed to save generated image", "Failed to save generated image", error);
          return null;
        }
      },
    };
  }, [
    status,
    isSupported,
    rootHandle,
    lastError,
    blockedFiles,
    conflictCopies,
    unreadableRecords,
    selectDirectory,
    reconnectToPersisted,
    forgetDirectory,
    sidecar,
    failed,
  ]);

  return <FileSystemContext.Provider value={value}>{children}</FileSystemContext.Provider>;
}
