import { describe, expect, it } from "vitest";
import { appStorageRoot, type StorageRoot } from "@/lib/storage";
import { savedAllText } from "./use-app-commands";

describe("Save All's message", () => {
  it.each<[string, StorageRoot | null, string]>([
    ["app storage", appStorageRoot(), "Your notes and todos have been written to Plumea app storage."],
    [
      "a chosen desktop folder",
      { kind: "desktop", name: "Notes", path: "/home/me/Notes", source: "workspace" },
      "Your notes and todos have been written to the Notes folder.",
    ],
    [
      "a folder picked in the browser",
      { kind: "browser", name: "Journal", handle: {} as FileSystemDirectoryHandle },
      "Your notes and todos have been written to the Journal folder.",
    ],
    ["no root yet", null, "Your notes and todos have been written to Plumea app storage."],
  ])("names %s", (_, root, text) => {
    expect(savedAllText(root)).toBe(text);
  });
});
