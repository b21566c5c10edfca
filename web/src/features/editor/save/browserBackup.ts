import { directoryStore, flatLabel, keepOverriddenVersion, type StorageRoot } from "@/lib/storage";

const NAME_LIMIT = 255;
const BACKUP_SUFFIX = ".bak";
const encoder = new TextEncoder();

/** An FNV-1a hash of the UTF-8 bytes, 64 bits as 16 hex digits, exactly as the desktop tells shortened names apart. */
function nameHash(text: string): string {
  // The desktop's starting value, not the textbook one: names it already made stay the same.
  let hash = 0x14650fb0739d0383n;
  for (const byte of encoder.encode(text)) {
    hash ^= BigInt(byte);
    hash = (hash * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return hash.toString(16).padStart(16, "0");
}

/**
 * The backup's name, the desktop's too: the label as one name no other label has, then ".bak";
 * a name that would not fit keeps its start and a hash of the whole.
 */
export function backupFileName(label: string): string {
  const flat = flatLabel(label);
  if (encoder.encode(flat).length + BACKUP_SUFFIX.length <= NAME_LIMIT) return flat + BACKUP_SUFFIX;
  const tag = `~${nameHash(flat)}`;
  const room = NAME_LIMIT - BACKUP_SUFFIX.length - tag.length;
  let cut = "";
  let bytes = 0;
  for (const char of flat) {
    const size = encoder.encode(char).length;
    if (bytes + size > room) break;
    cut += char;
    bytes += size;
  }
  return cut + tag + BACKUP_SUFFIX;
}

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
