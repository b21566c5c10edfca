/** Local-storage keys of removed features, cleared at every start. */
export const retiredStorageKeys = [
  "github_oauth_state",
  "plumea_integration_config_github",
  "plumea_integration_config_google-drive",
  "plumea_integration_config_dropbox",
  "github_integration_config",
  "plumea-pollinations-config",
] as const;

export const retiredDatabase = "plumea-integrations";

export function removeRetiredStorage(): void {
  if (typeof window === "undefined") return;
  try {
    for (const key of retiredStorageKeys) window.localStorage.removeItem(key);
  } catch (error) {
    console.warn("Failed to remove retired settings", error);
  }
  try {
    // Fire and forget: a missing database is no error and nothing waits for the outcome.
    window.indexedDB?.deleteDatabase(retiredDatabase);
  } catch {
    // A storage that refuses the request has nothing of ours to clear.
  }
}
