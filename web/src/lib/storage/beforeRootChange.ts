/**
 * Work that must finish on the current folder before another one is approved or chosen: the open
 * editor flushes its queued saves here, so a note of one folder is never written into the next.
 */
type RootChangeGuard = () => Promise<void>;

const guards = new Set<RootChangeGuard>();

/** Registers a guard; the returned function removes it. */
export function onBeforeRootChange(guard: RootChangeGuard): () => void {
  guards.add(guard);
  return () => {
    guards.delete(guard);
  };
}

/** Runs every guard and waits for all of them; a failing guard is logged and does not block the change. */
export async function settleBeforeRootChange(): Promise<void> {
  const results = await Promise.allSettled([...guards].map((guard) => guard()));
  for (const result of results) {
    if (result.status === "rejected")
      console.error("Failed to settle pending writes before the folder changed", result.reason);
  }
}
