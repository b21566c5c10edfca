// Guarded local storage: a failed read counts as no value, a failed write is reported to the caller's log.

export const WORKSPACE_PATH_KEY = "plumea-workspace-path";
export const LEGACY_NOTES_KEY = "plumea-notes";

export function readLocal(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeLocal(key: string, value: string, failureLog?: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch (error) {
    if (failureLog) console.error(failureLog, error);
  }
}

export function removeLocal(key: string, failureLog?: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch (error) {
    if (failureLog) console.error(failureLog, error);
  }
}
