import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AutosaveQueue, type AutosaveState } from "./autosaveQueue";

/** A save whose calls stay open until the test settles them. */
function controlledSave() {
  const calls: { value: string; resolve: () => void; reject: (e: unknown) => void }[] = [];
  const save = vi.fn(
    (value: string) =>
      new Promise<void>((resolve, reject) => {
        calls.push({ value, resolve, reject });
      }),
  );
  return { save, calls };
}

function makeQueue(options: { enabled?: boolean } = {}) {
  const { save, calls } = controlledSave();
  const states: AutosaveState[] = [];
  const onSaved = vi.fn();
  const onError = vi.fn();
  const queue = new AutosaveQueue<string>({
    save,
    onSaved,
    onError,
    onStateChange: (state) => states.push(state),
    ...options,
  });
  return { queue, save, calls, states, onSaved, onError };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("AutosaveQueue", () => {
  it("saves only after the delay has passed since the last change", () => {
    const { queue, save } = makeQueue();
    for (let i = 0; i < 5; i++) {
      queue.schedule(`v${i}`);
      vi.advanceTimersByTime(1000);
    }
    expect(save).not.toHaveBeenCalled();
    expect(queue.getState().status).toBe("scheduled");
    vi.advanceTimersByTime(499);
    expect(save).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(save).toHaveBeenCalledExactlyOnceWith("v4");
    expect(queue.getState()).toMatchObject({ status: "saving", isSaving: true, hasPendingChanges: false });
  });

  it("saves the newest value typed during a save right after it, without a new delay", async () => {
    const { queue, save, calls, onSaved } = makeQueue();
    queue.schedule("first");
    vi.advanceTimersByTime(1500);
    queue.schedule("second");
    queue.schedule("third");
    expect(queue.getState()).toMatchObject({ isSaving: true, hasPendingChanges: true });
    calls[0].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(save.mock.calls.map(([value]) => value)).toEqual(["first", "third"]);
    calls[1].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(onSaved.mock.calls.map(([value]) => value)).toEqual(["first", "third"]);
    expect(queue.getState()).toMatchObject({ status: "idle", isSaving: false, hasPendingChanges: false });
  });

  it("shares one drain between a running save and a flush", async () => {
    const { queue, calls } = makeQueue();
    queue.schedule("a");
    const first = queue.flush();
    queue.schedule("b");
    const second = queue.flush();
    calls[0].resolve();
    await vi.advanceTimersByTimeAsync(0);
    calls[1].resolve();
    await expect(first).resolves.toBe(true);
    await expect(second).resolves.toBe(true);
    expect(calls.map((call) => call.value)).toEqual(["a", "b"]);
  });

  it.each([
    ["nothing pending", true, true],
    ["disabled queue", false, false],
  ])("flush with %s resolves %s at once", async (_name, enabled, expected) => {
    const { queue, save } = makeQueue({ enabled });
    queue.schedule("ignored when disabled");
    if (enabled) queue.cancel();
    await expect(queue.flush()).resolves.toBe(expected);
    expect(save).not.toHaveBeenCalled();
  });

  it("keeps a failed value pending, unless a newer one arrived meanwhile", async () => {
    const { queue, calls, onError } = makeQueue();
    const failure = new Error("disk full");
    queue.schedule("a");
    const flushed = queue.flush();
    calls[0].reject(failure);
    await expect(flushed).resolves.toBe(false);
    expect(onError).toHaveBeenCalledWith(failure, "a");
    expect(queue.getState()).toMatchObject({ status: "error", hasPendingChanges: true, error: failure });

    const retried = queue.flush();
    expect(calls[1].value).toBe("a");
    queue.schedule("newer");
    calls[1].reject(failure);
    await expect(retried).resolves.toBe(false);
    const again = queue.flush();
    expect(calls[2].value).toBe("newer");
    calls[2].resolve();
    await expect(again).resolves.toBe(true);
    expect(queue.getState()).toMatchObject({ status: "idle", error: null });
  });

  it("cancel drops the waiting value but lets the save in flight finish", async () => {
    const { queue, save, calls, onSaved } = makeQueue();
    queue.schedule("in flight");
    vi.advanceTimersByTime(1500);
    queue.schedule("waiting");
    queue.cancel();
    calls[0].resolve();
    await vi.advanceTimersByTimeAsync(5000);
    expect(save).toHaveBeenCalledTimes(1);
    expect(onSaved).toHaveBeenCalledExactlyOnceWith("in flight");
  });

  it("reports disabled and drops pending work when switched off", () => {
    const { queue, save, states } = makeQueue();
    queue.schedule("a");
    queue.setEnabled(false);
    vi.advanceTimersByTime(5000);
    expect(save).not.toHaveBeenCalled();
    expect(states.at(-1)).toMatchObject({ enabled: false, status: "disabled", hasPendingChanges: false });
    queue.schedule("b");
    expect(queue.getState().hasPendingChanges).toBe(false);
  });
});
