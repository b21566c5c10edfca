import type { BaseDirectory } from "@/lib/bridge";

/** An approved desktop folder, or the desktop's fallback folder inside the app's data folder. */
export interface DesktopRoot {
  kind: "desktop";
  name: string;
  /** Absolute canonical root, or the relative "workspace" below `baseDir` for app storage. */
  path: string;
  baseDir?: BaseDirectory;
  source: "workspace" | "app-data";
}

export interface BrowserRoot {
  kind: "browser";
  name: string;
  handle: FileSystemDirectoryHandle;
}

/** The folder the page works in. */
export type StorageRoot = DesktopRoot | BrowserRoot;

export type StorageStatus =
  "uninitialized" | "unsupported" | "no-directory" | "needs-permission" | "ready" | "error";

export type PermissionAnswer = "granted" | "denied" | "prompt";

/** Identifies a root for per-root state: the path on the desktop, the folder name in a browser. */
export function rootKey(root: StorageRoot): string {
  return root.kind === "desktop" ? `desktop:${root.baseDir ?? ""}:${root.path}` : `browser:${root.name}`;
}

export const APP_STORAGE_NAME = "App storage";

export const appStorageRoot = (): DesktopRoot => ({
  kind: "desktop",
  name: APP_STORAGE_NAME,
  path: "workspace",
  baseDir: "data",
  source: "app-data",
});
