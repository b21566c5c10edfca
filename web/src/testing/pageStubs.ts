import { vi } from "vitest";

/** Silences the page's console for a case whose failures are asserted, not logged. */
export function muteConsole(): void {
  for (const level of ["error", "warn", "info"] as const)
    vi.spyOn(console, level).mockImplementation(() => undefined);
}

/** jsdom has no ResizeObserver; the resizable panels only need one that never reports. */
export function stubResizeObserver(): void {
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
}
