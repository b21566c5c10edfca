import { foldersInTreeOrder, type WorkspaceScan } from "@/lib/storage";
import { folderOfPath } from "./noteTree";

export const workspaceName = (scan: WorkspaceScan | null) => scan?.root.name || "Workspace";

/** A folder or note label as dialogs show it: the workspace name, then the label below it. */
export const displayLabel = (scan: WorkspaceScan | null, label: string) =>
  label === "" ? workspaceName(scan) : `${workspaceName(scan)}/${label}`;

/** Every scanned folder label in tree order: the root first, each folder followed by its subfolders. */
export const folderLabels = (scan: WorkspaceScan | null): string[] =>
  scan ? foldersInTreeOrder(scan).map((node) => node.path) : [""];

/** Where a folder may move: not itself, nothing inside it, and not where it already is. */
export function moveDestinations(scan: WorkspaceScan | null, path: string): string[] {
  const parent = folderOfPath(path);
  return folderLabels(scan).filter(
    (label) => label !== path && !label.startsWith(`${path}/`) && label !== parent,
  );
}

const counted = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

export const deletionSummary = (fileCount: number, directoryCount: number) =>
  `${counted(fileCount, "file")} and ${counted(directoryCount, "folder")}`;
