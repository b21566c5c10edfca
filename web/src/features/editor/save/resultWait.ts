import type { Note } from "@/lib/storage";

/**
 * How long a finished save waits for the editor to show its result before the next save may run.
 * The wait keeps saves in step with the editor; it must never hold the queue when the host shows
 * another note (for example after a rename on a page that looks notes up by path).
 */
export const RESULT_WAIT_MS = 1000;

interface PendingWait {
  id: string;
  revision: string;
  release: () => void;
  timer: ReturnType<typeof setTimeout>;
}

/** One finished save waiting for the host to show the note it wrote, or for its time to run out. */
export class ResultWait {
  private wait: PendingWait | null = null;

  /** Resolves once the host shows `saved` (at once when `shown` already is it) or the wait times out. */
  start(saved: Note, shown: Note | undefined): Promise<void> {
    this.release();
    if (shown && shown.id === saved.id && shown.revision === saved.revision) return Promise.resolve();
    return new Promise<void>((resolve) => {
      const wait: PendingWait = {
        id: saved.id,
        revision: saved.revision,
        release: () => {
          clearTimeout(wait.timer);
          if (this.wait === wait) this.wait = null;
          resolve();
        },
        timer: setTimeout(() => wait.release(), RESULT_WAIT_MS),
      };
      this.wait = wait;
    });
  }

  isWaiting(): boolean {
    return this.wait !== null;
  }

  /** The host shows the note the waiting save wrote. */
  awaits(note: Note): boolean {
    const wait = this.wait;
    return wait !== null && note.id === wait.id && note.revision === wait.revision;
  }

  release(): void {
    this.wait?.release();
  }
}
