import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { keepOverriddenVersion, keptNameStem, KEPT_PER_NOTE } from "./keptVersions";
import type { StorageRoot } from "./types";

const FOLDER = "/home/user/Notes";
const root: StorageRoot = { kind: "desktop", name: "Notes", path: FOLDER, source: "workspace" };
const backups = () => shell.tree(`${FOLDER}/.plumea/backups`);
let shell: MemoryShell;

beforeEach(() => {
  shell = installMemoryShell();
  shell.mkdirs(`${FOLDER}/.plumea/backups`);
});
afterEach(removeShell);

const at = (second: number) => new Date(Date.UTC(2026, 11, 16, 15, 0, second));

describe("kept versions", () => {
  it("keeps each overridden version in its own file and drops the oldest beyond the limit", async () => {
    for (let i = 1; i <= KEPT_PER_NOTE + 1; i++) {
      shell.writeOutside(`${FOLDER}/Projects/Plan.md`, `outside ${i}`);
      await keepOverriddenVersion(root, "Projects/Plan.md", at(i));
    }
    // Another note whose name begins the same, and the ordinary backup, are left alone.
    shell.writeOutside(`${FOLDER}/.plumea/backups/Projects_Plan.md.bak`, "ordinary");
    shell.writeOutside(`${FOLDER}/Projects/Plan.md.x.md`, "other");
    await keepOverriddenVersion(root, "Projects/Plan.md.x.md", at(0));
    shell.writeOutside(`${FOLDER}/Projects/Plan.md`, "outside 5");
    await keepOverriddenVersion(root, "Projects/Plan.md", at(5));

    expect(backups()).toEqual([
      "Projects_Plan.md.20261216T150003000Z.kept",
      "Projects_Plan.md.20261216T150004000Z.kept",
      "Projects_Plan.md.20261216T150005000Z.kept",
      "Projects_Plan.md.bak",
      "Projects_Plan.md.x.md.20261216T150000000Z.kept",
    ]);
    expect(shell.read(`${FOLDER}/.plumea/backups/Projects_Plan.md.20261216T150005000Z.kept`)).toBe(
      "outside 5",
    );
  });

  it("never replaces a kept version made in the same instant", async () => {
    shell.writeOutside(`${FOLDER}/a.md`, "one");
    await keepOverriddenVersion(root, "a.md", at(1));
    shell.writeOutside(`${FOLDER}/a.md`, "two");
    await keepOverriddenVersion(root, "a.md", at(1));
    expect(backups()).toEqual(["a.md.20261216T150001000Z-2.kept", "a.md.20261216T150001000Z.kept"]);
    expect(shell.read(`${FOLDER}/.plumea/backups/a.md.20261216T150001000Z.kept`)).toBe("one");
  });

  it("keeps the versions of a/b.md and a_b.md apart", async () => {
    for (let i = 1; i <= KEPT_PER_NOTE; i++) {
      shell.writeOutside(`${FOLDER}/a/b.md`, `nested ${i}`);
      await keepOverriddenVersion(root, "a/b.md", at(i));
    }
    shell.writeOutside(`${FOLDER}/a_b.md`, "flat");
    await keepOverriddenVersion(root, "a_b.md", at(10));
    const nested = backups().filter((name) => name.startsWith("a_b.md."));
    expect(nested).toHaveLength(KEPT_PER_NOTE);
    expect(backups()).toContain("a%5Fb.md.20261216T150010000Z.kept");
  });

  it("keeps nothing for a file that is gone", async () => {
    expect(await keepOverriddenVersion(root, "gone.md", at(1))).toBeNull();
    expect(backups()).toEqual([]);
  });

  it("fits long names into the file name limit, still apart per note", () => {
    const bytes = (text: string) => new TextEncoder().encode(text).length;
    const long = `${"漢".repeat(80)}.md`;
    const other = `${"漢".repeat(80)}2.md`;
    for (const label of [long, `Folder/${long}`, other]) {
      const name = `${keptNameStem(label)}.20261216T150001000Z-99.kept`;
      expect(bytes(name)).toBeLessThanOrEqual(255);
      expect(keptNameStem(label)).not.toContain("\uFFFD");
    }
    expect(keptNameStem(long)).not.toBe(keptNameStem(other));
    expect(keptNameStem("short.md")).toBe("short.md");
  });
});
