/**
 * Work that must finish on the current folder before another one is approved or chosen: the open
 * editor flushes its queued saves here, so a note of one folder is never written into the next.
 */
/** Resolves false when edits of the current folder could not be written: the change must wait. */
type RootChangeGuard = () => Promise<boolean>;

const guards = new Set<RootChangeGuard>();

/** Registers a guard; the returned function removes it. */
export function onBeforeRootChange(guard: RootChangeGuard): () => void {
  guards.add(guard);
  return () => {
    guards.delete(guard);
  };
}

/** Runs every guard and waits for all of them; false when one of them kept unwritten edits. */
export async function settleBeforeRootChange(): Promise<boolean> {
  const results = await Promise.allSettled([...guards].map((guard) => guard()));
  let settled = true;
  for (const result of results) {
    if (result.status === "rejected") {
      console.error("Failed to settle pending writes before the folder changed", result.reason);
      settled = false;
    } else if (!result.value) settled = false;
  }
  return settled;
}

/** Thrown when the folder stays as it is because the open note's edits could not be written. */
export const UNWRITTEN_EDITS =
  "The open note has changes that could not be saved, so the folder was not changed. Save or discard them first.";
