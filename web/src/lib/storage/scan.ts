import { indexWorkspaceNotes } from "@/lib/bridge";
import type { UnreadableFolder } from "@/lib/bridge";
import type { NoteIndexEntry } from "./noteIndex";
import { backendFor } from "./directoryStore";
import { noteTitleFromPath } from "./format/noteFile";
import { isMarkdownName, joinLabel, parentLabel, splitLabel } from "./paths";
import type { StorageRoot } from "./types";

export interface ScannedFile {
  path: string;
  name: string;
  title: string;
  directory: string;
}

export interface ScanNode {
  path: string;
  name: string;
  directories: ScanNode[];
  files: ScannedFile[];
  totalFiles: number;
}

export interface WorkspaceScan {
  root: ScanNode;
  files: ScannedFile[];
  truncated: boolean;
  /** Folders the native walk could not list (the rest is listed); absent when there are none. */
  unreadable?: UnreadableFolder[];
  /** The compact index of a desktop root, one entry per file in `files`' order. */
  index?: NoteIndexEntry[];
}

export const MAX_SCAN_DEPTH = 12;

// The locale's default comparison, as `localeCompare` gives it, without a new collator per call.
const byLabel = new Intl.Collator().compare;
const byName = new Intl.Collator(undefined, { sensitivity: "base" }).compare;

export function isSkippedFolder(name: string, depth: number): boolean {
  return name.startsWith(".") || name === "node_modules" || (depth === 0 && name === "data");
}

/**
 * A note file the scan lists: a Markdown name that does not begin with a dot. Dot names are
 * passed over as dot folders are, since the file-system scope never lets the page read them
 * (`.hidden.md`, and `.md` itself).
 */
export function isListedNoteName(name: string): boolean {
  return !name.startsWith(".") && isMarkdownName(name);
}

const lastName = (path: string) => path.slice(path.lastIndexOf("/") + 1);

/**
 * Walks the root's folders depth first, down to 12 levels. A desktop root (a chosen folder
 * or app storage, both approved natively) is walked and indexed natively in one call; a
 * browser folder is listed folder by folder.
 */
export async function scanWorkspace(root: StorageRoot): Promise<WorkspaceScan> {
  if (root.kind === "desktop") {
    const index = await indexWorkspaceNotes();
    const entries = new Map<string, NoteIndexEntry>();
    const files: ScannedFile[] = [];
    for (const entry of index.notes) {
      if (!isListedNoteName(lastName(entry.path))) continue;
      entries.set(entry.path, entry);
      files.push(scannedFile(entry.path, parentLabel(entry.path)));
    }
    const finished = finishScan(root, index.folders, files, index.truncated);
    const indexed = { ...finished, index: finished.files.map((file) => entries.get(file.path)!) };
    return index.unreadable?.length ? { ...indexed, unreadable: index.unreadable } : indexed;
  }
  return scanByListing(root);
}

/** The folder-by-folder walk, the folders of one level at once. */
export async function scanByListing(root: StorageRoot): Promise<WorkspaceScan> {
  const backend = backendFor(root);
  const folders: string[] = [];
  const files: ScannedFile[] = [];
  let truncated = false;

  const walk = async (label: string, depth: number): Promise<void> => {
    const entries = await backend.list(root, splitLabel(label));
    const below: Promise<void>[] = [];
    for (const entry of entries) {
      if (!entry.name) continue;
      if (entry.isDirectory) {
        if (isSkippedFolder(entry.name, depth)) continue;
        if (depth + 1 > MAX_SCAN_DEPTH) {
          truncated = true;
          continue;
        }
        const child = joinLabel(label, entry.name);
        folders.push(child);
        below.push(walk(child, depth + 1));
      } else if (entry.isFile && isListedNoteName(entry.name)) {
        files.push(scannedFile(joinLabel(label, entry.name), label, entry.name));
      }
    }
    await Promise.all(below);
  };
  await walk("", 0);
  return finishScan(root, folders, files, truncated);
}

function scannedFile(path: string, directory: string, name = lastName(path)): ScannedFile {
  return { path, name, title: noteTitleFromPath(name), directory };
}

function finishScan(
  root: StorageRoot,
  folders: string[],
  files: ScannedFile[],
  truncated: boolean,
): WorkspaceScan {
  files.sort((a, b) => byLabel(a.path, b.path));
  folders.sort(byLabel);
  return { root: buildTree(root.name, folders, files), files, truncated };
}

export function buildTree(
  rootName: string,
  folders: readonly string[],
  files: readonly ScannedFile[],
): ScanNode {
  const nodes = new Map<string, ScanNode>();
  const nodeFor = (label: string): ScanNode => {
    let node = nodes.get(label);
    if (node) return node;
    const segments = splitLabel(label);
    node = {
      path: label,
      name: label === "" ? rootName : segments[segments.length - 1],
      directories: [],
      files: [],
      totalFiles: 0,
    };
    nodes.set(label, node);
    if (label !== "") nodeFor(segments.slice(0, -1).join("/")).directories.push(node);
    return node;
  };
  const root = nodeFor("");
  for (const folder of folders) nodeFor(folder);
  for (const file of files) nodeFor(file.directory).files.push(file);

  const finish = (node: ScanNode): number => {
    node.directories.sort((a, b) => byName(a.name, b.name));
    node.files.sort((a, b) => byName(a.name, b.name));
    node.totalFiles = node.files.length + node.directories.reduce((sum, child) => sum + finish(child), 0);
    return node.totalFiles;
  };
  finish(root);
  return root;
}

/** Every folder of a scan in tree order, the root first. */
export function foldersInTreeOrder(scan: WorkspaceScan): ScanNode[] {
  const out: ScanNode[] = [];
  const visit = (node: ScanNode) => {
    out.push(node);
    node.directories.forEach(visit);
  };
  visit(scan.root);
  return out;
}

/** What the page tells about folders a scan could not list; null when it listed every one. */
export function unreadableFoldersText(scan: WorkspaceScan): string | null {
  const [first, ...others] = scan.unreadable ?? [];
  if (!first) return null;
  const more =
    others.length === 0
      ? ""
      : others.length === 1
        ? " (and 1 other folder)"
        : ` (and ${others.length} other folders)`;
  return `Some notes are not shown: ${first.error}${more}`;
}
