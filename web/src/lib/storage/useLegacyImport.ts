import { useCallback, useState, type RefObject } from "react";
import { runLegacyImport, type MigrationResult, type PendingMigration } from "./legacyImport";
import { plural } from "./loadNotes";
import type { WorkspaceScan } from "./scan";
import type { StorageRoot } from "./types";
import { useLatest } from "./useLatest";

interface LegacyImportDeps {
  rootRef: RefObject<StorageRoot | null>;
  scanRef: RefObject<WorkspaceScan | null>;
  /** Scans the folder again, so the imported notes are listed. */
  refresh(): Promise<unknown> | void;
  /** Says what could not be imported. */
  onFailure(message: string): void;
}

/**
 * The offer to import older notes that a folder's first open found: taken up (written into the
 * folder, nothing removed from the old storage) or dismissed.
 */
export function useLegacyImport({ rootRef, scanRef, refresh, onFailure }: LegacyImportDeps) {
  const [pendingMigration, setPendingMigration] = useState<PendingMigration | null>(null);
  const pendingRef = useLatest(pendingMigration);

  const runMigration = useCallback(async (): Promise<MigrationResult | null> => {
    const root = rootRef.current;
    const currentScan = scanRef.current;
    const pending = pendingRef.current;
    if (!root || !currentScan || !pending) return null;
    const result = await runLegacyImport(
      root,
      pending,
      currentScan.files.map((file) => file.path),
    );
    if (result.failures.length > 0) {
      onFailure(
        `${plural(result.failures.length, "note")} could not be imported. Nothing was removed from the old storage.`,
      );
    }
    setPendingMigration(null);
    if (result.written.length > 0) void refresh();
    return result;
  }, [rootRef, scanRef, pendingRef, refresh, onFailure]);

  const dismissMigration = useCallback(() => setPendingMigration(null), []);

  return { pendingMigration, setPendingMigration, runMigration, dismissMigration };
}
