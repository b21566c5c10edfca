import { requireShell } from "./shell";

/** Listens to a native event; the returned function stops listening. */
export function listen<T = unknown>(eventName: string, handler: (payload: T) => void): () => void {
  return requireShell().listen(eventName, (payload) => handler(payload as T));
}
