import { describe, expect, it } from "vitest";
import { conflictCopyName } from "./sidecarFiles";
import { isConflictCopyName } from "./conflictCopies";

describe("conflict copies of a data file", () => {
  it.each([
    ["Syncthing", "todos.sync-conflict-20261217-031500-ABCDEF7.json", "todos.json"],
    ["Nextcloud", "todos (conflicted copy 2026-12-17 031500).json", "todos.json"],
    ["Dropbox", "todos (Jane's conflicted copy 2026-12-17).json", "todos.json"],
    ["Dropbox, a second copy of the day", "todos (Jane's conflicted copy 2026-12-17 (1)).json", "todos.json"],
    ["Plumea's own", "todos.conflict-2026-12-16T14-40-00-000Z.json", "todos.json"],
    [
      "a name with a hyphen",
      "vision-boards.sync-conflict-20261217-031500-ABCDEF7.json",
      "vision-boards.json",
    ],
    ["the tag list", "tags (conflicted copy 2026-12-17 031500).json", "tags.json"],
  ])("recognises %s: %s", (_engine, candidate, file) => {
    expect(isConflictCopyName(candidate, file)).toBe(true);
  });

  it("recognises the names the page gives its own copies", () => {
    expect(isConflictCopyName(conflictCopyName("todos.json", new Date()), "todos.json")).toBe(true);
  });

  it.each([
    ["the file itself", "todos.json", "todos.json"],
    ["another file's copy", "vision-boards.sync-conflict-20261217-031500-ABCDEF7.json", "todos.json"],
    ["a longer name", "mytodos.sync-conflict-20261217-031500-ABCDEF7.json", "todos.json"],
    ["a name that only begins the same", "todos2 (conflicted copy 2026-12-17 031500).json", "todos.json"],
    ["a temporary file", "todos.sync-conflict-20261217-031500-ABCDEF7.json.tmp", "todos.json"],
    ["a short device id", "todos.sync-conflict-20261217-031500-ABC.json", "todos.json"],
    ["no date", "todos (conflicted copy).json", "todos.json"],
    ["a backup", "todos.json.bak", "todos.json"],
    ["a word for a time", "todos.conflict-yesterday.json", "todos.json"],
    ["another extension", "todos.sync-conflict-20261217-031500-ABCDEF7.txt", "todos.json"],
    ["a folder in the owner's name", "todos (a/b conflicted copy 2026-12-17).json", "todos.json"],
  ])("passes over %s: %s", (_name, candidate, file) => {
    expect(isConflictCopyName(candidate, file)).toBe(false);
  });
});
