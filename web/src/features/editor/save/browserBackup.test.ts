import { describe, expect, it } from "vitest";
import { backupFileName } from "./browserBackup";

// The desktop names a note's backup the same way (its own tests hold the same long-name case),
// so a folder used in the browser and on the desktop keeps one backup per note.
describe("backupFileName", () => {
  it.each([
    ["Plan.md", "Plan.md.bak"],
    ["Projects/Plan.md", "Projects_Plan.md.bak"],
    ["a/b.md", "a_b.md.bak"],
    ["a_b.md", "a%5Fb.md.bak"],
    ["a\\b.md", "a%5Cb.md.bak"],
    ["100%.md", "100%25.md.bak"],
    ["Ünïcode/ノート.md", "Ünïcode_ノート.md.bak"],
  ])("%s backs up to %s", (label, name) => {
    expect(backupFileName(label)).toBe(name);
  });

  it("gives notes whose flattened names would meet names of their own", () => {
    const labels = ["a/b.md", "a_b.md", "a%5Fb.md", "a\\b.md", "a/b/c.md", "a_b/c.md", "a/b_c.md"];
    expect(new Set(labels.map(backupFileName)).size).toBe(labels.length);
  });

  it("shortens a name past the file system's limit with a hash of the whole", () => {
    const name = backupFileName(`${"x".repeat(300)}.md`);
    expect(name).toBe(`${"x".repeat(234)}~f3d6246c5ffb252e.bak`);
    expect(new TextEncoder().encode(backupFileName(`${"é".repeat(200)}.md`)).length).toBeLessThanOrEqual(255);
  });
});
