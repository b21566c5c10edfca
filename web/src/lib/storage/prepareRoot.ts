import { directoryStore } from "./directoryStore";
import { FILES, PREPARED_FOLDERS } from "./pageFiles";
import type { StorageRoot } from "./types";

export interface RelocationSummary {
  todos: boolean;
  visionBoards: boolean;
  mediaFiles: number;
}

async function relocateJSON(
  root: StorageRoot,
  from: readonly string[],
  to: readonly string[],
): Promise<boolean> {
  if ((await directoryStore.readJSON(root, to)) !== null) return false;
  const old = await directoryStore.readJSON(root, from);
  if (old === null) return false;
  await directoryStore.writeJSON(root, to, old);
  return true;
}

async function relocateMedia(root: StorageRoot): Promise<number> {
  const old = await directoryStore.listDirectoryEntries(root, FILES.legacyMedia);
  if (old.length === 0) return 0;
  const present = new Set(await directoryStore.listDirectoryEntries(root, FILES.media));
  let copied = 0;
  for (const name of old) {
    if (present.has(name)) continue;
    const blob = await directoryStore.readBlob(root, [...FILES.legacyMedia, name]).catch(() => null);
    if (!blob) continue;
    await directoryStore.writeBlob(root, [...FILES.media, name], blob);
    copied++;
  }
  return copied;
}

/**
 * Every one of `work` at once; the first failure in their order, once all have settled.
 * Waiting for all keeps a call from running on after the step that started it failed, and
 * the order keeps the failure told the same whichever answer comes first.
 */
async function allInOrder(work: readonly Promise<void>[]): Promise<void> {
  const failed = (await Promise.allSettled(work)).find((outcome) => outcome.status === "rejected");
  if (failed) throw failed.reason;
}

/**
 * Creates the page's folders, all at once (none needs another), then copies files of older
 * versions into place (never removing them).
 */
export async function prepareRoot(root: StorageRoot): Promise<RelocationSummary | null> {
  await allInOrder(PREPARED_FOLDERS.map((folder) => directoryStore.ensurePath(root, folder)));
  const summary: RelocationSummary = { todos: false, visionBoards: false, mediaFiles: 0 };
  // In turn: an older file that cannot be read stops the moves until the next start.
  try {
    summary.todos = await relocateJSON(root, FILES.legacyTodos, FILES.todos);
    summary.visionBoards = await relocateJSON(root, FILES.legacyVisionBoards, FILES.visionBoards);
    summary.mediaFiles = await relocateMedia(root);
  } catch (error) {
    console.error("Failed to relocate Plumea files into .plumea", error);
  }
  if (summary.todos || summary.visionBoards || summary.mediaFiles > 0) {
    console.info("Moved Plumea files into .plumea", summary);
    return summary;
  }
  return null;
}
