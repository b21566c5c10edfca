import type { ReactNode } from "react";
import { cleanup } from "@testing-library/react";
import { vi } from "vitest";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";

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

/** Starts a case on a fresh memory shell, empty local storage and a quiet console. */
export function startShellCase(): MemoryShell {
  const shell = installMemoryShell();
  localStorage.clear();
  muteConsole();
  return shell;
}

/** Ends a case: the page unmounts while its shell is still there, then stubs and spies go. */
export function endShellCase(): void {
  cleanup();
  removeShell();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
}

/** The app's frame (menus, navigation, assistant panel) as a bare pass-through, for `vi.mock`. */
export const bareAppLayout = {
  AppLayout: ({ children }: { children: ReactNode }) => children,
};
