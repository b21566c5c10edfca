import {
  approveAppStorage,
  approveWorkspace,
  dialog,
  forgetWorkspace,
  isDesktopEnvironment,
} from "@/lib/bridge";
import type { StorageBackend } from "./backends/backend";
import { settleBeforeRootChange } from "./beforeRootChange";
import { browserBackend } from "./backends/browser";
import { desktopBackend } from "./backends/desktop";
import { pickerWindow } from "./browserTypes";
import { deleteStoredHandle, loadStoredHandle, storeHandle } from "./handleStore";
import { readLocal, removeLocal, WORKSPACE_PATH_KEY, writeLocal } from "./localStore";
import { errorText } from "./errors";
import { checkSegments } from "./paths";
import { countingWrites } from "./writeActivity";
import { appStorageRoot, type PermissionAnswer, type StorageRoot } from "./types";

export { isDesktopEnvironment };

export function hasBrowserFolderSupport(): boolean {
  return (
    typeof window !== "undefined" &&
    typeof pickerWindow()?.showDirectoryPicker === "function" &&
    window.isSecureContext
  );
}

export function isStorageSupported(): boolean {
  return isDesktopEnvironment() || hasBrowserFolderSupport();
}

const desktopWrites = countingWrites(desktopBackend);
const browserWrites = countingWrites(browserBackend);

export function backendFor(root: StorageRoot): StorageBackend<StorageRoot> {
  return (root.kind === "desktop" ? desktopWrites : browserWrites) as StorageBackend<StorageRoot>;
}

async function selectDesktopDirectory(): Promise<StorageRoot | null> {
  const answer = await dialog.open({
    directory: true,
    multiple: false,
    recursive: false,
    title: "Choose your Plumea workspace folder",
  });
  const chosen = Array.isArray(answer) ? answer[0] : answer;
  if (!chosen) return null;
  // Approval moves the native root at once: edits of the old folder are written there first,
  // and when they cannot be, the folder stays (the editor says why).
  if (!(await settleBeforeRootChange())) return null;
  const approval = await approveWorkspace(chosen);
  return { kind: "desktop", name: approval.name, path: approval.path, source: "workspace" };
}

async function selectBrowserDirectory(): Promise<StorageRoot | null> {
  const picker = pickerWindow()?.showDirectoryPicker;
  if (!picker) return null;
  const handle = await picker({ mode: "readwrite" });
  return { kind: "browser", name: handle.name, handle };
}

async function retrieveDesktopRoot(): Promise<StorageRoot> {
  const remembered = readLocal(WORKSPACE_PATH_KEY);
  if (remembered) {
    try {
      const approval = await approveWorkspace(remembered);
      return { kind: "desktop", name: approval.name, path: approval.path, source: "workspace" };
    } catch (error) {
      console.warn("The saved workspace folder is unavailable", error);
      removeLocal(WORKSPACE_PATH_KEY, "Failed to forget the workspace path");
    }
  }
  // App storage is a workspace like any other: the note commands need it approved.
  try {
    await approveAppStorage();
  } catch (error) {
    throw new Error(errorText(error));
  }
  return appStorageRoot();
}

/**
 * The storage abstraction: every page file goes through it, whichever back end
 * the root belongs to. Paths are lists of names below the root.
 */
export const directoryStore = {
  isSupported: isStorageSupported,
  isDesktopEnvironment,

  selectDirectory(): Promise<StorageRoot | null> {
    return isDesktopEnvironment() ? selectDesktopDirectory() : selectBrowserDirectory();
  },

  async persistDirectoryHandle(root: StorageRoot): Promise<void> {
    if (root.kind === "browser") return storeHandle(root.handle);
    if (root.source === "workspace")
      writeLocal(WORKSPACE_PATH_KEY, root.path, "Failed to remember the workspace path");
    else removeLocal(WORKSPACE_PATH_KEY, "Failed to forget the workspace path");
  },

  async retrieveDirectoryHandle(): Promise<StorageRoot | null> {
    if (isDesktopEnvironment()) return retrieveDesktopRoot();
    const handle = await loadStoredHandle();
    return handle ? { kind: "browser", name: handle.name, handle } : null;
  },

  async clearPersistedDirectoryHandle(): Promise<void> {
    if (!isDesktopEnvironment()) return deleteStoredHandle();
    removeLocal(WORKSPACE_PATH_KEY, "Failed to forget the workspace path");
    try {
      await forgetWorkspace();
    } catch (error) {
      console.error("Failed to clear the approved workspace", error);
    }
  },

  async ensureDataDirectory(root: StorageRoot): Promise<void> {
    return directoryStore.ensurePath(root, ["data"]);
  },

  async ensurePath(root: StorageRoot, segments: readonly string[]): Promise<void> {
    return backendFor(root).ensurePath(root, checkSegments(segments));
  },

  /** Two-space JSON, no final line break, replacing the file in one step. */
  async writeJSON(root: StorageRoot, segments: readonly string[], value: unknown): Promise<void> {
    return backendFor(root).writeTextAtomic(root, checkSegments(segments), JSON.stringify(value, null, 2));
  },

  /** A page data file's JSON with the revision a write of it checks against; `value` null when missing. */
  async readDataJSON<T = unknown>(
    root: StorageRoot,
    segments: readonly string[],
  ): Promise<{ value: T | null; revision: string | null }> {
    const { text, revision } = await backendFor(root).readDataFile(root, checkSegments(segments));
    return { value: text === null ? null : (JSON.parse(text) as T), revision };
  },

  /** As writeJSON, unless the file changed since it was read at `revision` (DataFileChangedError). */
  async writeDataJSON(
    root: StorageRoot,
    segments: readonly string[],
    value: unknown,
    revision: string | null,
  ): Promise<void> {
    const text = JSON.stringify(value, null, 2);
    return backendFor(root).writeDataFile(root, checkSegments(segments), text, revision);
  },

  async writeBlob(root: StorageRoot, segments: readonly string[], blob: Blob): Promise<void> {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    return backendFor(root).writeBytes(root, checkSegments(segments), bytes);
  },

  /** Null when the file is missing; text that is not JSON rejects. */
  async readJSON<T = unknown>(root: StorageRoot, segments: readonly string[]): Promise<T | null> {
    const text = await backendFor(root).readText(root, checkSegments(segments));
    return text === null ? null : (JSON.parse(text) as T);
  },

  async readBlob(root: StorageRoot, segments: readonly string[]): Promise<Blob | null> {
    const bytes = await backendFor(root).readBytes(root, checkSegments(segments));
    return bytes === null ? null : new Blob([bytes as BlobPart]);
  },

  async listDirectoryEntries(root: StorageRoot, segments: readonly string[]): Promise<string[]> {
    const entries = await backendFor(root).list(root, checkSegments(segments));
    return entries.map((entry) => entry.name);
  },

  /** Removes a file or, on the desktop, a whole folder tree; nothing when missing. */
  async deleteEntry(root: StorageRoot, segments: readonly string[]): Promise<void> {
    return backendFor(root).remove(root, checkSegments(segments), root.kind === "desktop");
  },

  async requestReadWritePermission(root: StorageRoot): Promise<PermissionAnswer> {
    return backendFor(root).requestReadWritePermission(root);
  },

  async directoryExists(root: StorageRoot): Promise<boolean> {
    return backendFor(root).directoryExists(root);
  },
};

export type DirectoryStore = typeof directoryStore;
