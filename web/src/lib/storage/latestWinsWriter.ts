interface Waiting {
  job: () => Promise<void>;
  promise: Promise<void>;
  resolve: () => void;
  reject: (error: unknown) => void;
}

/**
 * One write at a time per key. A write asked for while another runs waits;
 * a newer one replaces a waiting one, whose caller then shares the newer
 * write's outcome. So each file ends with the latest state, in order.
 */
export class LatestWinsWriter {
  private readonly running = new Map<string, { waiting: Waiting | null }>();

  /** Whether a write of `key` runs or waits. */
  isBusy(key: string): boolean {
    return this.running.has(key);
  }

  /** Whether a newer write of `key` waits behind the one that runs. */
  hasWaiting(key: string): boolean {
    return (this.running.get(key)?.waiting ?? null) !== null;
  }

  write(key: string, job: () => Promise<void>): Promise<void> {
    const slot = this.running.get(key);
    if (!slot) {
      const fresh = { waiting: null };
      this.running.set(key, fresh);
      return this.start(key, fresh, job);
    }
    if (slot.waiting) {
      slot.waiting.job = job;
      return slot.waiting.promise;
    }
    let resolve!: () => void;
    let reject!: (error: unknown) => void;
    const promise = new Promise<void>((yes, no) => {
      resolve = yes;
      reject = no;
    });
    slot.waiting = { job, promise, resolve, reject };
    return promise;
  }

  private start(key: string, slot: { waiting: Waiting | null }, job: () => Promise<void>): Promise<void> {
    const done = Promise.resolve().then(job);
    const next = () => {
      const waiting = slot.waiting;
      slot.waiting = null;
      if (waiting) this.start(key, slot, waiting.job).then(waiting.resolve, waiting.reject);
      else this.running.delete(key);
    };
    done.then(next, next);
    return done;
  }
}
