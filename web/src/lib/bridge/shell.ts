// The one place that reaches the object the desktop shell's start-up script defines.

export type ChannelReference = `plumea-channel:${string}`;

export interface PlumeaShell {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
  channel(onMessage: (message: unknown) => void): string;
  listen(eventName: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __plumeaShell?: PlumeaShell;
  }
}

/** True inside the desktop window: the shell injects its bridge object before the page runs. */
export function isDesktopEnvironment(): boolean {
  return typeof window !== "undefined" && window.__plumeaShell != null;
}

export function requireShell(): PlumeaShell {
  const shell = typeof window === "undefined" ? undefined : window.__plumeaShell;
  if (!shell) throw new Error("The Plumea desktop shell is not available.");
  return shell;
}
