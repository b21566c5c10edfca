import { afterEach, describe, expect, it, vi } from "vitest";
import { removeRetiredStorage, retiredStorageKeys } from "./remove-retired-storage";

describe("removeRetiredStorage", () => {
  afterEach(() => {
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it("removes every retired key and asks to delete the retired database, keeping current keys", () => {
    for (const key of retiredStorageKeys) localStorage.setItem(key, "x");
    localStorage.setItem("plumea-theme-settings", "{}");
    const deleteDatabase = vi.spyOn(indexedDB, "deleteDatabase");
    removeRetiredStorage();
    expect(retiredStorageKeys.filter((key) => localStorage.getItem(key) !== null)).toEqual([]);
    expect(localStorage.getItem("plumea-theme-settings")).toBe("{}");
    expect(deleteDatabase).toHaveBeenCalledWith("plumea-integrations");
  });

  it("runs without error when nothing is there and IndexedDB is missing", () => {
    vi.stubGlobal("indexedDB", undefined);
    expect(() => removeRetiredStorage()).not.toThrow();
    vi.unstubAllGlobals();
  });
});
