import { directoryStore } from "./directoryStore";
import { splitLabel } from "./paths";
import type { StorageRoot } from "./types";

/**
 * The version on disk that "Keep my version" writes over is kept in a file of its own in
 * `.plumea/backups`, beside the note's ordinary backup (which every save replaces). Each keep
 * adds one; the oldest go once a note has more than `KEPT_PER_NOTE`.
 */
export const KEPT_PER_NOTE = 3;
const BACKUPS = [".plumea", "backups"];
const SUFFIX = ".kept";
/** Bytes a file name may have on the common Linux file systems. */
const NAME_LIMIT = 255;
const STAMP = /^\d{8}T\d{9}Z(?:-\d+)?$/;

const encoder = new TextEncoder();
const byteLength = (text: string) => encoder.encode(text).length;

/** FNV-1a over the label's UTF-8 bytes, as 8 hex digits: tells shortened names apart. */
function labelHash(label: string): string {
  let hash = 0x811c9dc5;
  for (const byte of encoder.encode(label)) {
    hash ^= byte;
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).padStart(8, "0");
}

/**
 * The label as one file name that no other label has: "/" becomes "_", and a "_", "%" or "\\"
 * of the label itself is escaped ("%5F", "%25", "%5C"). The desktop names its backups the same way.
 */
export function flatLabel(label: string): string {
  return label
    .replace(/[%_\\]/g, (char) => `%${char.charCodeAt(0).toString(16).toUpperCase()}`)
    .replace(/\//g, "_");
}

/**
 * The label flattened to one name, one name per label: "/" becomes "_", and a "_", "%" or "\\"
 * of the label itself is escaped, so "a/b.md" and "a_b.md" never share kept versions. Shortened
 * with its hash when the whole name would not fit.
 */
export function keptNameStem(label: string): string {
  const flat = flatLabel(label);
  // Room for ".<stamp>-<n>.kept": the stamp is 19 bytes, the counter a few.
  const room = NAME_LIMIT - (1 + 19 + 4 + SUFFIX.length);
  if (byteLength(flat) <= room) return flat;
  const tail = `~${labelHash(label)}`;
  let cut = "";
  for (const char of flat) {
    if (byteLength(cut + char) + tail.length > room) break;
    cut += char;
  }
  return cut + tail;
}

function stampOf(date: Date): string {
  return date.toISOString().replace(/[-:]/g, "").replace(".", "");
}

/** The stamps of a note's kept versions, oldest first. */
function keptStamps(names: readonly string[], stem: string): { name: string; stamp: string }[] {
  const prefix = `${stem}.`;
  return names
    .filter((name) => name.startsWith(prefix) && name.endsWith(SUFFIX))
    .map((name) => ({ name, stamp: name.slice(prefix.length, -SUFFIX.length) }))
    .filter(({ stamp }) => STAMP.test(stamp))
    .sort((a, b) => (a.stamp < b.stamp ? -1 : a.stamp > b.stamp ? 1 : 0));
}

/**
 * Copies the note's file as it is on disk now into a kept version of its own, then drops the
 * oldest beyond the limit. Nothing to keep when the file is gone. Returns the kept file's name.
 */
export async function keepOverriddenVersion(
  root: StorageRoot,
  label: string,
  now: Date = new Date(),
): Promise<string | null> {
  const current = await directoryStore.readBlob(root, splitLabel(label));
  if (current === null) return null;
  const stem = keptNameStem(label);
  const existing = await directoryStore.listDirectoryEntries(root, BACKUPS);
  const base = `${stem}.${stampOf(now)}`;
  let name = `${base}${SUFFIX}`;
  for (let n = 2; existing.includes(name); n++) name = `${base}-${n}${SUFFIX}`;
  await directoryStore.writeBlob(root, [...BACKUPS, name], current);

  const kept = keptStamps([...existing, name], stem);
  for (const old of kept.slice(0, Math.max(0, kept.length - KEPT_PER_NOTE))) {
    await directoryStore
      .deleteEntry(root, [...BACKUPS, old.name])
      .catch((error: unknown) => console.warn(`Failed to drop the old kept version ${old.name}`, error));
  }
  return name;
}
