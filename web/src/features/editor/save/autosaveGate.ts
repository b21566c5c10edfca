import type { AutosaveQueue } from "./autosaveQueue";
import type { SaveSnapshot } from "./saveTypes";
import { sameSnapshot } from "./saveView";

/**
 * Opens and closes the autosave queue as the controller's rules allow. It acts only when the
 * verdict or the editor's snapshot changed since it last acted, and never queues the snapshot the
 * queue already holds or writes.
 */
export class AutosaveGate {
  private last: { blocked: boolean; snapshot: SaveSnapshot | null } = { blocked: true, snapshot: null };
  /** The snapshot the queue holds or is writing. */
  private queued: SaveSnapshot | null = null;

  constructor(private readonly queue: AutosaveQueue<SaveSnapshot>) {}

  /** A blocked gate drops what waits, but never a save the model has in flight. */
  apply(blocked: boolean, snapshot: SaveSnapshot, saveInFlight: boolean): void {
    const last = this.last;
    if (blocked === last.blocked && (blocked || sameSnapshot(snapshot, last.snapshot))) return;
    this.last = { blocked, snapshot };
    if (blocked) {
      if (!saveInFlight) this.queue.cancel();
    } else if (!sameSnapshot(snapshot, this.queued) || !this.holdsWork()) this.schedule(snapshot);
  }

  /** The queue waits to write, is writing, or has a write scheduled. */
  holdsWork(): boolean {
    const state = this.queue.getState();
    return state.hasPendingChanges || state.isSaving || state.status === "scheduled";
  }

  schedule(snapshot: SaveSnapshot): void {
    this.queued = snapshot;
    this.queue.schedule(snapshot);
  }
}
