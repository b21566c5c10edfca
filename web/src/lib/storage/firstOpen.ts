import { detectLegacyNotes, type PendingMigration } from "./legacyImport";
import type { StorageRoot } from "./types";
import { writeWelcomeNotes } from "./welcomeNotes";

export interface FirstRun {
  readonly key: string;
  readonly run: Promise<{ pending: PendingMigration | null; wroteWelcome: boolean }>;
  /** Set once one load has acted on the outcome. */
  applied: boolean;
}

/**
 * Note writes go to the folder approved when they run, so the welcome notes of one folder must
 * be done before another is approved: a change of folder waits for the one being written, and
 * none is started once it is under way.
 */
let welcome: { leaving: boolean; done: Promise<unknown> } | null = null;

/** For the change of folder: lets the welcome notes being written finish, and starts no more. */
export async function settleWelcomeNotes(): Promise<boolean> {
  const current = welcome;
  if (!current) return true;
  current.leaving = true;
  await current.done.catch(() => undefined);
  return true;
}

/**
 * The first open of a folder: older notes to offer, or the welcome notes in an empty one.
 * `found` is the look for older notes when it was started before the folder's scan was in.
 */
export async function firstOpen(
  root: StorageRoot,
  empty: boolean,
  found?: Promise<PendingMigration | null>,
): Promise<Awaited<FirstRun["run"]>> {
  const run = { leaving: false, done: Promise.resolve() as Promise<unknown> };
  welcome = run;
  try {
    const pending = await (found ?? detectLegacyNotes(root));
    if (!empty || pending !== null || run.leaving) return { pending, wroteWelcome: false };
    run.done = writeWelcomeNotes(root, undefined, () => run.leaving);
    await run.done;
    return { pending, wroteWelcome: true };
  } finally {
    if (welcome === run) welcome = null;
  }
}
