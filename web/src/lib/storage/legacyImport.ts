import { directoryStore } from "./directoryStore";
import { errorText } from "./errors";
import { newNoteText } from "./format/noteFile";
import { uniqueNotePath } from "./format/noteNames";
import { LEGACY_NOTES_KEY, readLocal } from "./localStore";
import { writeNewNoteFile } from "./noteFiles";
import { FILES, type ImportMarker } from "./sidecarFiles";
import type { StorageRoot } from "./types";

export type LegacySource = "workspace-json" | "browser-storage";

/** A note as older versions stored it; any field may be missing. */
export interface LegacyNote {
  title?: unknown;
  content?: unknown;
  tags?: unknown;
  isPinned?: unknown;
  isStarred?: unknown;
  createdAt?: unknown;
  updatedAt?: unknown;
}

export interface PendingMigration {
  found: { source: LegacySource; notes: LegacyNote[] }[];
  titles: string[];
  total: number;
}

export interface MigrationResult {
  written: string[];
  failures: { title: string; message: string }[];
}

export const SOURCE_LABELS: Record<LegacySource, string> = {
  "workspace-json": "the old notes file in this folder",
  "browser-storage": "your browser storage",
};

export function legacyTitle(note: LegacyNote): string {
  const title = typeof note.title === "string" ? note.title.trim() : "";
  return title || "Untitled";
}

function legacyNotesFromStorage(): LegacyNote[] {
  try {
    const parsed: unknown = JSON.parse(readLocal(LEGACY_NOTES_KEY) ?? "");
    return Array.isArray(parsed)
      ? parsed.filter((item): item is LegacyNote => typeof item === "object" && item !== null)
      : [];
  } catch {
    return [];
  }
}

async function legacyNotesFromFile(root: StorageRoot): Promise<LegacyNote[]> {
  try {
    const stored = await directoryStore.readJSON<{ notes?: unknown }>(root, FILES.legacyNotes);
    const notes = stored && typeof stored === "object" ? stored.notes : undefined;
    return Array.isArray(notes)
      ? notes.filter((item): item is LegacyNote => typeof item === "object" && item !== null)
      : [];
  } catch {
    return [];
  }
}

export async function writeImportMarker(
  root: StorageRoot,
  noteCount: number,
  now: () => Date = () => new Date(),
): Promise<void> {
  const marker: ImportMarker = { version: 1, migratedAt: now().toISOString(), noteCount };
  await directoryStore.writeJSON(root, FILES.importMarker, marker);
}

/** Older notes waiting for import, or null; with none anywhere it writes the marker at once. */
export async function detectLegacyNotes(root: StorageRoot): Promise<PendingMigration | null> {
  const marker = await directoryStore.readJSON(root, FILES.importMarker).catch(() => null);
  if (marker !== null) return null;
  const found: PendingMigration["found"] = [];
  const fromFile = await legacyNotesFromFile(root);
  if (fromFile.length > 0) found.push({ source: "workspace-json", notes: fromFile });
  const fromStorage = legacyNotesFromStorage();
  if (fromStorage.length > 0) found.push({ source: "browser-storage", notes: fromStorage });
  if (found.length === 0) {
    await writeImportMarker(root, 0);
    return null;
  }
  const titles = found.flatMap((source) => source.notes.map(legacyTitle));
  return { found, titles, total: titles.length };
}

function legacyText(note: LegacyNote, now: string): string {
  const tags = Array.isArray(note.tags)
    ? note.tags
        .map((tag) => (tag && typeof tag === "object" ? (tag as { name?: unknown }).name : undefined))
        .filter((name): name is string => typeof name === "string")
    : [];
  const text = (value: unknown) => (typeof value === "string" && value ? value : now);
  return newNoteText(
    {
      tags,
      pinned: note.isPinned === true,
      starred: note.isStarred === true,
      created: text(note.createdAt),
      updated: text(note.updatedAt),
    },
    typeof note.content === "string" ? note.content : "",
  );
}

/** Writes every older note at the root; the marker only when all of them were written. */
export async function runLegacyImport(
  root: StorageRoot,
  pending: PendingMigration,
  scannedPaths: readonly string[],
): Promise<MigrationResult> {
  const taken = [...scannedPaths];
  const result: MigrationResult = { written: [], failures: [] };
  const now = new Date().toISOString();
  for (const { notes } of pending.found) {
    for (const note of notes) {
      const title = legacyTitle(note);
      try {
        const path = uniqueNotePath("", title, taken);
        const written = await writeNewNoteFile(root, path, legacyText(note, now), (existing) => {
          taken.push(existing);
          return uniqueNotePath("", title, taken);
        });
        taken.push(written.path);
        result.written.push(written.path);
      } catch (error) {
        result.failures.push({ title, message: errorText(error) });
      }
    }
  }
  if (result.failures.length === 0) await writeImportMarker(root, result.written.length);
  return result;
}
