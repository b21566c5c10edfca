export type ExclusiveWriteKind = "direct" | "metadata";

export interface ExclusiveWriteHooks {
  /** Drops what the autosave queue waits to write. */
  cancelQueue(): void;
  /** Lets a save in flight finish; true when nothing failed. */
  flushQueue(): Promise<boolean>;
  /** The held state changed: the view may differ. */
  changed(): void;
  /** A write ended: autosave may go on, then the view may differ. */
  released(): void;
}

/**
 * The writes that must not overlap the autosave queue or one another: a direct write (a conflict
 * or removal answer, "Save a copy") and a metadata write (pin, star). At most one is held at a time.
 */
export class ExclusiveWrites {
  private direct = false;
  private metadata = false;

  constructor(private readonly hooks: ExclusiveWriteHooks) {}

  /** A direct or a metadata write is under way. */
  isHeld(): boolean {
    return this.direct || this.metadata;
  }

  /** Takes the write once the queue is quiet; false when another holds it or the queue's save failed. */
  async begin(kind: ExclusiveWriteKind): Promise<boolean> {
    if (this.isHeld()) return false;
    this.set(kind, true);
    this.hooks.cancelQueue();
    this.hooks.changed();
    const ok = await this.hooks.flushQueue();
    if (!ok) {
      this.set(kind, false);
      this.hooks.changed();
    }
    return ok;
  }

  end(kind: ExclusiveWriteKind): void {
    this.set(kind, false);
    this.hooks.released();
  }

  private set(kind: ExclusiveWriteKind, held: boolean): void {
    if (kind === "direct") this.direct = held;
    else this.metadata = held;
  }
}
