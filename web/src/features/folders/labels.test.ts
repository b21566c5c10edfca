import { describe, expect, it } from "vitest";
import type { ScanNode, WorkspaceScan } from "@/lib/storage";
import { deletionSummary, displayLabel, moveDestinations } from "./labels";

const node = (path: string, directories: ScanNode[] = []): ScanNode => ({
  path,
  name: path === "" ? "Notes" : path.slice(path.lastIndexOf("/") + 1),
  directories,
  files: [],
  totalFiles: 0,
});

const scan: WorkspaceScan = {
  root: node("", [node("a"), node("x", [node("x/y", [node("x/y/z")]), node("x/w")])]),
  files: [],
  truncated: false,
};

describe("folder labels", () => {
  it("names the root by the workspace and other folders below it", () => {
    expect(displayLabel(scan, "")).toBe("Notes");
    expect(displayLabel(scan, "x/y")).toBe("Notes/x/y");
    expect(displayLabel(null, "")).toBe("Workspace");
  });

  it("offers a folder neither itself, nor anything inside it, nor its parent", () => {
    expect(moveDestinations(scan, "x/y")).toEqual(["", "a", "x/w"]);
    expect(moveDestinations(scan, "a")).toEqual(["x", "x/y", "x/y/z", "x/w"]);
  });

  it.each([
    [1, 0, "1 file and 0 folders"],
    [0, 1, "0 files and 1 folder"],
    [12, 3, "12 files and 3 folders"],
  ])("%i files and %i folders read %j", (files, folders, text) => {
    expect(deletionSummary(files, folders)).toBe(text);
  });
});
