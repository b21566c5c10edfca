import { scanWorkspace, type WorkspaceScan } from "./scan";
import type { StorageRoot } from "./types";

/**
 * The first scan of the folder restored at start-up, asked for as soon as the folder is
 * approved: the walk and index need nothing of the preparation, view state or re-render that
 * come between the approval and the workspace's own first scan, so they run beside them.
 * Nothing of the page can have changed the folder before it is ready, so the scan is as
 * current as one started later.
 */
let early: { root: StorageRoot; scan: Promise<WorkspaceScan> } | null = null;

export function startEarlyScan(root: StorageRoot): void {
  const started = scanWorkspace(root);
  // A root that fails to prepare never takes its scan; its failure is told when it is taken.
  started.catch(() => undefined);
  early = { root, scan: started };
}

/** The early scan of exactly this root, once; null when none was started for it. */
export function takeEarlyScan(root: StorageRoot): Promise<WorkspaceScan> | null {
  const found = early;
  early = null;
  return found && found.root === root ? found.scan : null;
}
