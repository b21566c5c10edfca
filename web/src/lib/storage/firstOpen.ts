import { detectLegacyNotes, type PendingMigration } from "./legacyImport";
import type { StorageRoot } from "./types";
import { writeWelcomeNotes } from "./welcomeNotes";

export interface FirstRun {
  readonly key: string;
  readonly run: Promise<{ pending: PendingMigration | null; wroteWelcome: boolean }>;
  /** Set once one load has acted on the outcome. */
  applied: boolean;
}

/** The first open of a folder: older notes to offer, or the welcome notes in an empty one. */
export async function firstOpen(root: StorageRoot, empty: boolean): Promise<Awaited<FirstRun["run"]>> {
  const pending = await detectLegacyNotes(root);
  const wroteWelcome = empty && pending === null;
  if (wroteWelcome) await writeWelcomeNotes(root);
  return { pending, wroteWelcome };
}
