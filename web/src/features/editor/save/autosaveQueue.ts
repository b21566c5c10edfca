export type AutosaveStatus = "disabled" | "saving" | "error" | "scheduled" | "idle";

export interface AutosaveState {
  enabled: boolean;
  status: AutosaveStatus;
  isSaving: boolean;
  hasPendingChanges: boolean;
  error: unknown;
}

export interface AutosaveOptions<T> {
  save: (value: T) => Promise<unknown>;
  delayMs?: number;
  enabled?: boolean;
  onStateChange?: (state: AutosaveState) => void;
  onSaved?: (value: T) => void;
  onError?: (error: unknown, value: T) => void;
}

export const AUTOSAVE_DELAY_MS = 1500;

const NOTHING = Symbol("nothing pending");

/**
 * A debounced queue that runs at most one save at a time and always saves the newest value:
 * a value scheduled while a save is in flight waits for it and is then saved without a new delay.
 */
export class AutosaveQueue<T> {
  private pending: T | typeof NOTHING = NOTHING;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private drainPromise: Promise<boolean> | null = null;
  private isSaving = false;
  private error: unknown = null;
  private hasError = false;
  private enabled: boolean;
  private readonly delayMs: number;

  constructor(private readonly options: AutosaveOptions<T>) {
    this.enabled = options.enabled ?? true;
    this.delayMs = options.delayMs ?? AUTOSAVE_DELAY_MS;
  }

  schedule(value: T): void {
    if (!this.enabled) return;
    this.pending = value;
    this.clearError();
    if (this.isSaving || this.drainPromise) {
      this.emitState();
      return;
    }
    this.clearTimer();
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.startDrain();
    }, this.delayMs);
    this.emitState();
  }

  /** Resolves true once everything pending was saved, false when a save failed or the queue is off. */
  flush(): Promise<boolean> {
    if (!this.enabled) return Promise.resolve(false);
    this.clearTimer();
    if (this.drainPromise) return this.drainPromise;
    if (this.pending !== NOTHING) return this.startDrain();
    this.emitState();
    return Promise.resolve(true);
  }

  /** Drops the waiting value and the held failure; a save in flight runs to its end. */
  cancel(): void {
    this.clearTimer();
    this.pending = NOTHING;
    this.clearError();
    this.emitState();
  }

  setEnabled(enabled: boolean): void {
    if (enabled === this.enabled) return;
    this.enabled = enabled;
    this.cancel();
  }

  getState(): AutosaveState {
    return {
      enabled: this.enabled,
      status: this.status(),
      isSaving: this.isSaving,
      hasPendingChanges: this.pending !== NOTHING,
      error: this.hasError ? this.error : null,
    };
  }

  private startDrain(): Promise<boolean> {
    if (this.drainPromise) return this.drainPromise;
    const drain = this.drain().finally(() => {
      if (this.drainPromise === drain) this.drainPromise = null;
    });
    this.drainPromise = drain;
    return drain;
  }

  private async drain(): Promise<boolean> {
    while (this.enabled && this.pending !== NOTHING) {
      const value = this.pending;
      this.pending = NOTHING;
      this.isSaving = true;
      this.emitState();
      try {
        await this.options.save(value);
      } catch (error) {
        if (this.pending === NOTHING) this.pending = value;
        this.error = error;
        this.hasError = true;
        this.isSaving = false;
        this.options.onError?.(error, value);
        this.emitState();
        return false;
      }
      this.isSaving = false;
      this.clearError();
      this.options.onSaved?.(value);
    }
    this.isSaving = false;
    this.emitState();
    return true;
  }

  private status(): AutosaveStatus {
    if (!this.enabled) return "disabled";
    if (this.isSaving) return "saving";
    if (this.hasError) return "error";
    if (this.timer !== null) return "scheduled";
    return "idle";
  }

  private clearError(): void {
    this.error = null;
    this.hasError = false;
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private emitState(): void {
    this.options.onStateChange?.(this.getState());
  }
}
