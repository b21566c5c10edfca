import { directoryStore, type StorageRoot } from "@/lib/storage";

/** The backup's name on the desktop too: the label with every "/" and "\" made "_", then ".bak". */
export const backupFileName = (label: string) => `${label.replace(/[/\\]/g, "_")}.bak`;

/**
 * The desktop copies a note into `.plumea/backups` before every write; a browser folder has no
 * such step, so before the page overwrites a file that changed on disk it makes the copy itself.
 * A file that is no longer there needs no backup.
 */
export async function backUpBeforeOverwrite(root: StorageRoot, label: string): Promise<void> {
  if (root.kind !== "browser") return;
  const current = await directoryStore.readBlob(root, label.split("/").filter(Boolean));
  if (current === null) return;
  try {
    await directoryStore.writeBlob(root, [".plumea", "backups", backupFileName(label)], current);
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    throw new Error(`Unable to back up ${label}: ${reason}`);
  }
}
