import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { loadWorkspaceNotes, NOTE_BATCH_SIZE, NOTE_BATCHES_IN_FLIGHT } from "./loadNotes";
import { createNotesLoadProgress, notesLoadText } from "./loadProgress";
import { readNoteWithRevision } from "./noteFiles";
import { scanByListing, scanWorkspace, unreadableFoldersText, type WorkspaceScan } from "./scan";
import type { DesktopRoot } from "./types";

let shell: MemoryShell;
const root: DesktopRoot = { kind: "desktop", name: "ws", path: "/ws", source: "workspace" };
// The same folder listed through the shell's file operations, one folder at a time.

beforeEach(async () => {
  shell = installMemoryShell();
  shell.mkdirs("/ws");
  await shell.invoke("approve_workspace", { path: "/ws" });
});
afterEach(() => removeShell());

/** The scan without its index: the load then reads every file whole, as a browser folder's does. */
async function fullScan(): Promise<WorkspaceScan> {
  const scan = await scanWorkspace(root);
  delete scan.index;
  return scan;
}

function fill(count: number) {
  for (let i = 0; i < count; i++)
    shell.writeOutside(
      `/ws/F${i % 7}/n${String(i).padStart(5, "0")}.md`,
      `---\ntags: [t${i % 3}]\n---\nbody ${i}`,
    );
}

/** Counts the batched reads that are out at once. */
function trackBatches() {
  const invoke = shell.invoke.bind(shell);
  const seen = { calls: 0, inFlight: 0, most: 0, sizes: [] as number[] };
  vi.spyOn(shell, "invoke").mockImplementation(async (name, args) => {
    if (name !== "read_workspace_notes") return invoke(name, args);
    seen.calls++;
    seen.sizes.push((args.relativePaths as string[]).length);
    seen.most = Math.max(seen.most, ++seen.inFlight);
    await new Promise((resolve) => setTimeout(resolve, 1));
    seen.inFlight--;
    return invoke(name, args);
  });
  return seen;
}

describe("loading an approved folder", () => {
  it("reads whole notes in batches, two out at once, and keeps the scan order and tags", async () => {
    fill(2500);
    const scan = await fullScan();
    const seen = trackBatches();
    const progress: number[] = [];
    const loaded = await loadWorkspaceNotes(root, scan, [], (done, total) => {
      expect(total).toBe(2500);
      progress.push(done);
    });
    expect(seen.sizes).toEqual([NOTE_BATCH_SIZE, NOTE_BATCH_SIZE, 500]);
    expect(seen.most).toBe(NOTE_BATCHES_IN_FLIGHT);
    expect(progress).toEqual([1000, 2000, 2500]);
    expect(loaded.notes.map((note) => note.path)).toEqual(scan.files.map((file) => file.path));
    expect(loaded.discoveredTags.map((tag) => tag.name)).toEqual(["t0", "t1", "t2"]);
    expect(loaded.notes[1].content).toBe("body 7");
    expect(shell.calls.some((call) => call.name === "shell.fs.read_text_file")).toBe(false);
  });

  it("keeps each failed note's own message and loads the rest", async () => {
    fill(5);
    shell.failures.set("read_workspace_note", (args) =>
      args.relativePath === "F2/n00002.md" ? "Permission denied (os error 13)" : null,
    );
    const loaded = await loadWorkspaceNotes(root, await scanWorkspace(root), []);
    expect(loaded.failures).toEqual([{ path: "F2/n00002.md", message: "Permission denied (os error 13)" }]);
    expect(loaded.notes).toHaveLength(4);
    const whole = await loadWorkspaceNotes(root, await fullScan(), []);
    expect(whole.failures).toEqual(loaded.failures);
    expect(loaded.notes).toHaveLength(4);
  });

  it("fails every note of a batch the native side refuses as a whole", async () => {
    fill(3);
    const scan = await fullScan();
    shell.failures.set("read_workspace_notes", () => "No workspace folder has been chosen yet.");
    const loaded = await loadWorkspaceNotes(root, scan, []);
    expect(loaded.notes).toEqual([]);
    expect(loaded.failures.map((failure) => failure.message)).toEqual(
      Array(3).fill("No workspace folder has been chosen yet."),
    );
  });

  it("scans natively to the same tree the folder-by-folder listing gives", async () => {
    fill(40);
    for (const label of [
      "a.MD",
      "b.markdown",
      "c.txt",
      ".hidden/x.md",
      "node_modules/y.md",
      "data/z.md",
      "Work/data/kept.md",
      "Empty/",
    ]) {
      if (label.endsWith("/")) shell.mkdirs(`/ws/${label}`);
      else shell.writeOutside(`/ws/${label}`, "x");
    }
    let deep = "/ws";
    for (let level = 1; level <= 13; level++) {
      deep += `/L${level}`;
      shell.writeOutside(`${deep}/n.md`, "x");
    }
    const { index, ...native } = await scanWorkspace(root);
    const listed = await scanByListing(root);
    expect(native).toEqual(listed);
    expect(native.truncated).toBe(true);
    expect(index?.map((entry) => entry.path)).toEqual(native.files.map((file) => file.path));
    expect(shell.calls.filter((call) => call.name === "index_workspace_notes")).toHaveLength(1);
  });

  it.each([
    ["natively", scanWorkspace],
    ["folder by folder", scanByListing],
  ])(
    "passes over note files whose names begin with a dot, as over dot folders, scanning %s",
    async (_how, scan) => {
      for (const label of [".hidden.md", ".md", "Sub/.draft.markdown", "Sub/kept.md", "visible.md"])
        shell.writeOutside(`/ws/${label}`, "x");
      const found = await scan(root);
      expect(found.files.map((file) => file.path)).toEqual(["Sub/kept.md", "visible.md"]);
      expect(found.root.totalFiles).toBe(2);
      const loaded = await loadWorkspaceNotes(root, found, []);
      expect([loaded.notes.length, loaded.failures]).toEqual([2, []]);
    },
  );

  it("keeps the folders the native walk could not list, and says so", async () => {
    shell.writeOutside("/ws/A/a.md", "x");
    shell.mkdirs("/ws/Locked");
    const invoke = shell.invoke.bind(shell);
    const error = "Unable to read /ws/Locked: Permission denied (os error 13)";
    vi.spyOn(shell, "invoke").mockImplementation(async (name, args) => {
      const reply = await invoke(name, args);
      if (name !== "index_workspace_notes") return reply;
      return { ...(reply as object), unreadable: [{ path: "Locked", error }] };
    });
    const scan = await scanWorkspace(root);
    expect(scan.files.map((file) => file.path)).toEqual(["A/a.md"]);
    expect(scan.root.directories.map((node) => node.path)).toEqual(["A", "Locked"]);
    expect(scan.unreadable).toEqual([{ path: "Locked", error }]);
    expect(unreadableFoldersText(scan)).toBe(`Some notes are not shown: ${error}`);
    const two = { ...scan, unreadable: [...scan.unreadable!, { path: "B", error: "x" }] };
    expect(unreadableFoldersText(two)).toBe(`Some notes are not shown: ${error} (and 1 other folder)`);
    expect(unreadableFoldersText(await scanByListing(root))).toBeNull();
  });

  it("gives a single note's lossy mark with its text and revision", async () => {
    shell.writeOutside("/ws/bad.md", new Uint8Array([0x61, 0xff, 0x62]));
    shell.writeOutside("/ws/good.md", "fine");
    await expect(readNoteWithRevision(root, "bad.md")).resolves.toMatchObject({
      contents: "a\uFFFDb",
      lossy: true,
    });
    const good = await readNoteWithRevision(root, "good.md");
    expect(good).toEqual({ contents: "fine", revision: expect.stringMatching(/^\d+-4-\d+$/) });
  });
});

describe("the loading progress line", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("passes counts on a few times a second and the end at once", () => {
    const progress = createNotesLoadProgress(250);
    const seen: (string | null)[] = [];
    progress.subscribe(() => {
      const count = progress.current();
      seen.push(count ? notesLoadText(count) : null);
    });
    progress.report({ done: 1000, total: 10000 });
    for (let done = 1100; done <= 3400; done += 100) progress.report({ done, total: 10000 });
    expect(seen).toEqual(["Reading notes… 1,000 of 10,000"]);
    vi.advanceTimersByTime(250);
    expect(seen).toEqual(["Reading notes… 1,000 of 10,000", "Reading notes… 3,400 of 10,000"]);
    progress.report({ done: 3500, total: 10000 });
    progress.report(null);
    expect(seen.at(-1)).toBeNull();
    vi.advanceTimersByTime(1000);
    expect(seen).toHaveLength(3);
  });
});
