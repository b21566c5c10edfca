import { directoryStore, keepOverriddenVersion, type StorageRoot } from "@/lib/storage";

/** The backup's name on the desktop too: the label with every "/" and "\" made "_", then ".bak". */
export const backupFileName = (label: string) => `${label.replace(/[/\\]/g, "_")}.bak`;

function backupFailure(label: string, error: unknown): Error {
  const reason = error instanceof Error ? error.message : String(error);
  return new Error(`Unable to back up ${label}: ${reason}`);
}

/**
 * Before the page overwrites a file that changed on disk ("Keep my version"), the version on disk
 * is kept in a file of its own that later saves do not replace. The desktop also copies a note
 * into its ordinary backup before every write; a browser folder has no such step, so the page
 * makes that copy itself. A file that is no longer there needs no backup.
 */
export async function backUpBeforeOverwrite(root: StorageRoot, label: string): Promise<void> {
  try {
    await keepOverriddenVersion(root, label);
  } catch (error) {
    throw backupFailure(label, error);
  }
  if (root.kind !== "browser") return;
  const current = await directoryStore.readBlob(root, label.split("/").filter(Boolean));
  if (current === null) return;
  try {
    await directoryStore.writeBlob(root, [".plumea", "backups", backupFileName(label)], current);
  } catch (error) {
    throw backupFailure(label, error);
  }
}
