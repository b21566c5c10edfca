import { act, configure, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DATA_DIR, type MemoryShell } from "@/testing/memoryShell";
import { dataFixtureText } from "@/testing/noteFixtures";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import {
  bodiesLoaded,
  rememberWorkspace,
  renderStorage,
  renderStorageLoaded,
  type StorageHandles,
} from "@/testing/renderStorage";
import { NoteConflictError } from "./errors";
import { importInputs } from "./importFiles";
import { NOTE_DELETED, NOTE_PATH_CHANGED } from "./noteEvents";
import { WORKSPACE_PATH_KEY } from "./localStore";
import { onBeforeRootChange } from "./beforeRootChange";

let shell: MemoryShell;
let folder = "";
let folderCount = 0;
// Loads and the debounced saves run through many small async steps; give a busy machine room.
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

async function openApproved(files: Record<string, string> = {}): Promise<StorageHandles> {
  // A folder of its own per test: writes still under way from an earlier test reach
  // the page's current shell, and must not land in this test's folder.
  folder = `/home/user/Notes ${++folderCount}`;
  rememberWorkspace(shell, folder, files);
  return renderStorageLoaded();
}

// The open folders are saved half a second after they settle; allow a busy machine more.
const SAVE_WAIT = { timeout: 15_000 };
const ws = (path: string) => `${folder}/${path}`;

describe("storage root", () => {
  it("starts on app storage when no folder is remembered, approved natively as a workspace", async () => {
    const view = renderStorage();
    await waitFor(() => expect(view.fs.status).toBe("ready"));
    expect(view.fs.rootHandle).toEqual({
      kind: "desktop",
      name: "App storage",
      path: "workspace",
      baseDir: "data",
      source: "app-data",
    });
    expect(shell.approved).toBe(`${DATA_DIR}/workspace`);
    expect(shell.calls.find((call) => call.name === "approve_workspace")!.args).toEqual({
      path: "workspace",
      baseDir: "data",
    });
    expect(localStorage.getItem(WORKSPACE_PATH_KEY)).toBeNull();
    expect(shell.isDirectory(`${DATA_DIR}/workspace/.plumea/backups`)).toBe(true);
    await waitFor(() => expect(view.notes.notes).toHaveLength(2));
    expect(view.notes.notesError).toBeNull();

    const created = await act(() => view.notes.addNote({ title: "First", content: "kept" }));
    expect(shell.read(`${DATA_DIR}/workspace/${created!.path}`)).toMatch(/kept$/);
  });

  it("falls back quietly to app storage when the remembered folder is gone", async () => {
    localStorage.setItem(WORKSPACE_PATH_KEY, "/home/user/Gone");
    const view = renderStorage();
    await waitFor(() => expect(view.fs.status).toBe("ready"));
    expect(view.fs.rootHandle?.name).toBe("App storage");
    expect(view.fs.lastError).toBeNull();
    expect(localStorage.getItem(WORKSPACE_PATH_KEY)).toBeNull();
    expect(console.warn).toHaveBeenCalledWith("The saved workspace folder is unavailable", expect.anything());
  });

  it("keeps everything when the folder dialog is cancelled, and approves and remembers a chosen folder", async () => {
    const view = renderStorage();
    await waitFor(() => expect(view.fs.status).toBe("ready"));
    expect(await act(() => view.fs.selectDirectory())).toBe(false);
    expect(view.fs.rootHandle?.name).toBe("App storage");

    shell.mkdirs("/home/user/Picked");
    shell.dialogAnswers.push("/home/user/Picked");
    expect(await act(() => view.fs.selectDirectory())).toBe(true);
    expect(shell.calls.find((call) => call.name === "shell.dialog.open")!.args).toEqual({
      directory: true,
      multiple: false,
      recursive: false,
      title: "Choose your Plumea workspace folder",
    });
    expect(view.fs.rootHandle).toEqual({
      kind: "desktop",
      name: "Picked",
      path: "/home/user/Picked",
      source: "workspace",
    });
    expect(localStorage.getItem(WORKSPACE_PATH_KEY)).toBe("/home/user/Picked");
  });

  it("reports a failed approval of the chosen folder", async () => {
    const view = renderStorage();
    await waitFor(() => expect(view.fs.status).toBe("ready"));
    shell.dialogAnswers.push("/nowhere");
    expect(await act(() => view.fs.selectDirectory())).toBe(false);
    expect([view.fs.status, view.fs.lastError]).toEqual(["error", "Unable to select directory"]);
  });

  it("forgets the folder natively and goes back to app storage, approved again", async () => {
    const view = await openApproved({ "a.md": "x" });
    await act(() => view.fs.forgetDirectory());
    expect(shell.calls.map((call) => call.name)).toContain("forget_workspace");
    expect(shell.approved).toBe(`${DATA_DIR}/workspace`);
    expect(localStorage.getItem(WORKSPACE_PATH_KEY)).toBeNull();
    expect(view.fs.rootHandle?.name).toBe("App storage");
  });
});

describe("changing the folder", () => {
  it("lists nothing of the old folder once the root changed", async () => {
    const view = await openApproved({ "Old plan.md": "x" });
    await waitFor(() => expect(view.notes.notes.map((note) => note.path)).toEqual(["Old plan.md"]));
    const seen: string[][] = [];
    const forgot = view.fs.forgetDirectory();
    // Every state the store shows from the moment the root is app storage holds none of the old notes.
    await waitFor(() => {
      if (view.fs.rootHandle?.name === "App storage") seen.push(view.notes.notes.map((note) => note.path));
      expect(view.notes.notes.map((note) => note.path)).toContain("Welcome to Plumea.md");
    });
    await act(() => forgot);
    expect(seen.flat()).not.toContain("Old plan.md");
    await act(() => expect(view.notes.updateNote("Old plan.md", { content: "ghost" })).resolves.toBeNull());
    expect(shell.read(ws("Old plan.md"))).toBe("x");
  });

  it.each([
    ["Disconnect Folder", (view: StorageHandles) => view.fs.forgetDirectory()],
    [
      "a chosen folder",
      (view: StorageHandles) => {
        shell.mkdirs("/home/user/Next");
        shell.dialogAnswers.push("/home/user/Next");
        return view.fs.selectDirectory();
      },
    ],
  ])("%s waits while the open note's edits cannot be written", async (_name, change) => {
    const view = await openApproved({ "a.md": "x" });
    const unguard = onBeforeRootChange(async () => false);
    try {
      expect(await act(() => change(view))).toBe(false);
    } finally {
      unguard();
    }
    expect(view.fs.rootHandle?.name).toBe(folder.split("/").pop());
    expect(shell.approved).toBe(folder);
    expect(localStorage.getItem(WORKSPACE_PATH_KEY)).toBe(folder);
    expect(view.notes.notes.map((note) => note.path)).toEqual(["a.md"]);
  });
});

describe("first open of an empty approved folder", () => {
  it("writes the welcome notes once, the import marker and the page files", async () => {
    const view = await openApproved();
    await waitFor(() => expect(view.notes.notes).toHaveLength(2));
    expect(view.notes.notes.map((note) => [note.path, note.isPinned])).toEqual([
      ["Markdown Cheat Sheet.md", false],
      ["Welcome to Plumea.md", true],
    ]);
    expect(shell.read(ws("Welcome to Plumea.md"))).toMatch(
      /^---\npinned: true\ncreated: \S+Z\nupdated: \S+Z\n---\n# Welcome to Plumea!\n/,
    );
    expect(JSON.parse(shell.read(ws(".plumea/notes-migrated.json"))!)).toEqual({
      version: 1,
      migratedAt: expect.any(String),
      noteCount: 0,
    });
    await waitFor(() => expect(shell.read(ws("data/notes/tags.json"))).not.toBeNull());
    expect(
      JSON.parse(shell.read(ws("data/notes/tags.json"))!).map((tag: { name: string }) => tag.name),
    ).toEqual(["Personal", "Work", "Ideas", "Important"]);
    expect(JSON.parse(shell.read(ws(".plumea/vision-boards.json"))!)).toEqual([
      { id: "1", name: "My Vision Board", items: [] },
    ]);
    await waitFor(
      () =>
        expect(shell.read(ws(".plumea/workspace.json"))).toBe(
          '{\n  "version": 1,\n  "expandedDirectories": [],\n  "lastActiveFile": null\n}',
        ),
      SAVE_WAIT,
    );
  });
});

describe("scans that overlap", () => {
  it("never lets an older scan that answers late replace a newer one", async () => {
    const view = await openApproved({ "a.md": "x" });
    const slow = shell.holdNext("index_workspace_notes");
    // Outside act: the older scan's answer arrives on its own, as the window's focus scan's does.
    const older = view.workspace.refresh();
    shell.writeOutside(ws("b.md"), "y");
    await act(() => view.workspace.refresh());
    await waitFor(() => expect(view.notes.notes.map((note) => note.path)).toEqual(["a.md", "b.md"]));
    await act(async () => {
      slow.release();
      await older;
    });
    expect(view.workspace.scan?.files.map((file) => file.path)).toEqual(["a.md", "b.md"]);
    await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
    expect(view.notes.notes.map((note) => note.path)).toEqual(["a.md", "b.md"]);
  });

  it("writes the welcome notes once when a second scan of the empty folder arrives meanwhile", async () => {
    folder = `/home/user/Notes ${++folderCount}`;
    shell.mkdirs(folder);
    localStorage.setItem(WORKSPACE_PATH_KEY, folder);
    // The first welcome note's write waits, so the window's focus scan runs while the folder is still empty.
    const write = shell.holdNext("write_workspace_note", "on-release");
    const view = renderStorage();
    await waitFor(() => expect(shell.calls.some((call) => call.name === "write_workspace_note")).toBe(true));
    await act(() => view.workspace.refresh());
    write.release();
    await waitFor(() =>
      expect(view.notes.notes.map((note) => note.path)).toEqual([
        "Markdown Cheat Sheet.md",
        "Welcome to Plumea.md",
      ]),
    );
    expect(shell.fileNames(folder)).toEqual(["Markdown Cheat Sheet.md", "Welcome to Plumea.md"]);
  });
});

it("choosing a folder with notes while the welcome notes are being written never puts them into it", async () => {
  shell.writeOutside("/home/user/Mine/Mine.md", "mine");
  // The first welcome note's write runs when it is let go: by then another folder may be approved.
  const write = shell.holdNext("write_workspace_note", "on-release");
  const view = renderStorage();
  await waitFor(() => expect(shell.calls.some((call) => call.name === "write_workspace_note")).toBe(true));
  shell.dialogAnswers.push("/home/user/Mine");
  let chosen: Promise<boolean> = Promise.resolve(false);
  act(() => {
    chosen = view.fs.selectDirectory();
  });
  await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
  write.release();
  expect(await act(() => chosen)).toBe(true);
  await waitFor(() => expect(view.notes.notes.map((note) => note.path)).toEqual(["Mine.md"]));
  await act(() => view.workspace.refresh());
  expect(shell.fileNames("/home/user/Mine")).toEqual(["Mine.md"]);
  expect(shell.fileNames(`${DATA_DIR}/workspace`)).toContain("Welcome to Plumea.md");
});

it("switching to an empty folder writes the welcome notes there, judged by that folder's own scan", async () => {
  const view = await openApproved({ "a.md": "x", "b.md": "y" });
  shell.mkdirs("/home/user/Empty");
  shell.dialogAnswers.push("/home/user/Empty");
  expect(await act(() => view.fs.selectDirectory())).toBe(true);
  await waitFor(() =>
    expect(view.notes.notes.map((note) => note.path)).toEqual([
      "Markdown Cheat Sheet.md",
      "Welcome to Plumea.md",
    ]),
  );
  expect(shell.read("/home/user/Empty/Welcome to Plumea.md")).toContain("# Welcome to Plumea!");
  expect(view.notes.noteFailures).toEqual([]);
});

describe("notes", () => {
  const planText = "---\ntitle: Custom\ntags: [Travel]\n---\nbody";

  it("loads notes with tags discovered once, skipping data, dot and deep folders", async () => {
    const deep = Array.from({ length: 13 }, (_, i) => `d${i}`).join("/");
    const view = await openApproved({
      "Plan.md": planText,
      "sub/other.MARKDOWN": "---\ntags: [travel]\n---\n",
      "data/skip.md": "x",
      ".git/skip.md": "x",
      "sub/data/kept.md": "x",
      "notes.txt": "x",
      [`${deep}/lost.md`]: "x",
    });
    expect(view.notes.notes.map((note) => note.path)).toEqual([
      "Plan.md",
      "sub/data/kept.md",
      "sub/other.MARKDOWN",
    ]);
    expect(view.workspace.lastError).toBe(
      "This folder nests deeper than Plumea scans. Some directories were skipped.",
    );
    const travel = view.notes.tags.filter((tag) => tag.name.toLowerCase() === "travel");
    expect(travel).toHaveLength(1);
    expect(view.notes.notes[2].tags).toEqual(travel);
  });

  it("resolves tag names against the folder's own tag list", async () => {
    const view = await openApproved({
      "a.md": "---\ntags: [Travel]\n---\n",
      "data/notes/tags.json": JSON.stringify([{ id: "t1", name: "travel", color: "#123456" }]),
    });
    expect(view.notes.notes[0].tags).toEqual([{ id: "t1", name: "travel", color: "#123456" }]);
    expect(view.notes.tags).toEqual([{ id: "t1", name: "travel", color: "#123456" }]);
  });

  it("saves with the revision check; a forced save overwrites and keeps foreign front matter", async () => {
    const view = await openApproved({ "Plan.md": planText });
    shell.writeOutside(ws("Plan.md"), "---\ntitle: Custom\nadded: later\n---\nedited outside");
    await expect(act(() => view.notes.updateNote("Plan.md", { content: "mine" }))).rejects.toBeInstanceOf(
      NoteConflictError,
    );
    expect(shell.read(ws("Plan.md"))).toContain("edited outside");
    await act(() => view.notes.updateNote("Plan.md", { content: "mine" }, { force: true }));
    expect(shell.read(ws("Plan.md"))).toMatch(
      /^---\ntitle: Custom\nadded: later\ntags: \[Travel\]\ncreated: .*\nupdated: .*\n---\nmine$/,
    );
    expect(shell.read(ws(".plumea/backups/Plan.md.bak"))).toContain("edited outside");
  });

  it("fails a save when the existing file cannot be read, instead of dropping its front matter", async () => {
    const view = await openApproved({ "Plan.md": planText });
    // A save reads the note through the native note read, which sees text that is not UTF-8.
    shell.failures.set("read_workspace_note", () => "Permission denied (os error 13)");
    await expect(act(() => view.notes.updateNote("Plan.md", { content: "x" }))).rejects.toBe(
      "Permission denied (os error 13)",
    );
    expect(shell.read(ws("Plan.md"))).toBe(planText);
  });

  it("renames to the next free name, announces the new path and takes the file's title", async () => {
    const view = await openApproved({ "Plan.md": "a", "Idea.md": "b" });
    const changed = vi.fn();
    window.addEventListener(NOTE_PATH_CHANGED, (event) => changed((event as CustomEvent).detail));
    const saved = await act(() => view.notes.updateNote("Idea.md", { title: "Plan" }));
    expect(saved).toMatchObject({ id: "Plan 2.md", path: "Plan 2.md", title: "Plan 2" });
    expect(changed).toHaveBeenCalledWith({ from: "Idea.md", to: "Plan 2.md" });
    expect(shell.read(ws("Idea.md"))).toBeNull();
  });

  it("shows one title for a note whose title a file name cannot hold, before and after a rescan", async () => {
    const view = await openApproved({ "Plan.md": "a" });
    const saved = await act(() => view.notes.updateNote("Plan.md", { title: "Q3/Q4" }));
    expect(saved).toMatchObject({ path: "Q3 Q4.md", title: "Q3 Q4" });
    await act(() => view.workspace.refresh());
    await waitFor(() => expect(view.notes.notes.map((note) => note.title)).toEqual(["Q3 Q4"]));
  });

  it("moves a note into a folder, never over a file that appeared there since the scan", async () => {
    const view = await openApproved({ "Plan.md": "a", "Projects/keep.md": "k" });
    shell.writeOutside(ws("Projects/Plan.md"), "not mine");
    const moved = await act(() => view.notes.moveNote("Plan.md", "Projects"));
    expect(moved?.path).toBe("Projects/Plan 2.md");
    expect(shell.read(ws("Projects/Plan.md"))).toBe("not mine");
  });

  it.each([" leading space.md", "trailing space .md", "Q3: plan?.md"])(
    "keeps the name %j when only the text changes, with the title the editor sends",
    async (name) => {
      const view = await openApproved({ [name]: "old" });
      const title = view.notes.notes[0].title;
      const saved = await act(() => view.notes.updateNote(name, { title, content: "new" }));
      expect(saved).toMatchObject({ path: name, title });
      expect([shell.read(ws(name)), view.notes.notes.map((note) => note.path)]).toEqual([
        expect.stringMatching(/new$/),
        [name],
      ]);
    },
  );

  it.each([
    ["Q3: plan?.md", {}, "Projects/Q3: plan?.md"],
    [" leading space.md", {}, "Projects/ leading space.md"],
    ["notes.markdown", {}, "Projects/notes.markdown"],
    ["Q3: plan?.md", { "Projects/q3: plan?.md": "taken" }, "Projects/Q3: plan? 2.md"],
  ])("moves %j into a folder under its own name", async (name, present: Record<string, string>, expected) => {
    const view = await openApproved({ [name]: "text", "Projects/keep.md": "k", ...present });
    const moved = await act(() => view.notes.moveNote(name, "Projects"));
    expect(moved?.path).toBe(expected);
    expect([shell.read(ws(name)), shell.read(ws(expected))]).toEqual([null, expect.stringMatching(/text$/)]);
  });

  it("adds notes with unique names and refuses a proposal whose path is taken", async () => {
    const view = await openApproved({ "Plan.md": "a" });
    const note = await act(() => view.notes.addNote({ title: "  plan ", content: "c", isStarred: true }));
    expect(note.path).toBe("plan 2.md");
    expect(shell.read(ws("plan 2.md"))).toMatch(/^---\nstarred: true\ncreated: .*\nupdated: .*\n---\nc$/);
    await expect(act(() => view.notes.addNote({ title: "Plan", expectedPath: "Plan.md" }))).rejects.toThrow(
      "Plan.md is no longer available. Review the proposed note again.",
    );
    const { created, failures } = await act(() =>
      view.notes.addNotes([{ title: "a.md" }, { title: "a.md" }], "Sub"),
    );
    // A typed Markdown ending is not doubled.
    expect([created.map((n) => n.path), failures]).toEqual([["Sub/a.md", "Sub/a 2.md"], []]);
  });

  it("pins up to five notes", async () => {
    const files = Object.fromEntries(
      Array.from({ length: 6 }, (_, i) => [`n${i}.md`, i < 5 ? "---\npinned: true\n---\n" : ""]),
    );
    const view = await openApproved(files);
    expect(await act(() => view.notes.togglePin("n5.md"))).toEqual({
      ok: false,
      reason: "You can pin up to 5 notes. Unpin one to make room.",
    });
    expect(await act(() => view.notes.togglePin("missing"))).toEqual({
      ok: false,
      reason: "That note no longer exists.",
    });
    expect(await act(() => view.notes.togglePin("n0.md"))).toEqual({ ok: true });
    expect(shell.read(ws("n0.md"))).not.toContain("pinned");
  });

  it("deletes one file and announces it", async () => {
    const view = await openApproved({ "a.md": "x", "b.md": "y" });
    const deleted = vi.fn();
    window.addEventListener(NOTE_DELETED, (event) => deleted((event as CustomEvent).detail));
    await act(() => view.notes.deleteNote("a.md"));
    expect([shell.read(ws("a.md")), view.notes.notes.map((n) => n.id)]).toEqual([null, ["b.md"]]);
    expect(deleted).toHaveBeenCalledWith({ path: "a.md" });
  });

  it("removes a deleted tag from every note that carries it, going on after a failure", async () => {
    const view = await openApproved({
      "a.md": "---\ntags: [Work, x]\n---\n",
      "b.md": "---\ntags: [work]\n---\n",
    });
    shell.failures.set("write_workspace_note", (args) =>
      args.relativePath === "a.md" ? "Disk full." : null,
    );
    await act(() => view.notes.deleteTag("2"));
    expect(shell.read(ws("a.md"))).toContain("tags: [Work, x]");
    expect(shell.read(ws("b.md"))).not.toContain("tags");
    expect(console.error).toHaveBeenCalledWith("Failed to remove the tag from a.md", expect.anything());
    await waitFor(() => expect(shell.read(ws("data/notes/tags.json"))).not.toContain('"Work"'));
  });

  it("never saves defaults over a tag list it could not read, and says why", async () => {
    const view = await openApproved({ "a.md": "x", "data/notes/tags.json": "[{broken" });
    await waitFor(() => expect(view.fs.blockedFiles).toHaveLength(1));
    expect(view.fs.blockedFiles[0]).toMatchObject({
      file: "data/notes/tags.json",
      reason: expect.stringContaining("could not read data/notes/tags.json"),
    });
    act(() => void view.notes.addTag({ name: "New", color: "" }));
    await waitFor(() => expect(view.fs.lastError).toContain("could not read data/notes/tags.json"));
    expect(shell.read(ws("data/notes/tags.json"))).toBe("[{broken");
  });

  it("loads the notes over a tag list of plain names, which stay in the file", async () => {
    const view = await openApproved({
      "a.md": "---\ntags: [Travel]\n---\nTrip",
      "data/notes/tags.json": dataFixtureText("tags-plain-names.json"),
    });
    await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
    expect(view.notes.notes.map((note) => note.tags.map((tag) => tag.name))).toEqual([["Travel"]]);
    // The file's entries are the user's: no default tags are added beside them.
    expect(view.notes.tags.map((tag) => tag.name)).toEqual(["Travel"]);
    await waitFor(() =>
      expect(JSON.parse(shell.read(ws("data/notes/tags.json"))!)).toEqual([
        "Travel",
        "Work",
        { id: view.notes.tags[0].id, name: "Travel", color: "#9b87f5" },
      ]),
    );
    expect(view.fs.blockedFiles).toEqual([]);
  });

  it.each([
    ["the window's focus", () => void window.dispatchEvent(new Event("focus"))],
    ["a rescan", (view: StorageHandles) => void view.workspace.refresh()],
  ])(
    "resolves a tag another device added, with a note that carries it, to that device's tag after %s",
    async (_when, rescan) => {
      const view = await openApproved({ "a.md": "---\ntags: [Work]\n---\nx" });
      await waitFor(() => expect(shell.read(ws("data/notes/tags.json"))).toContain('"Important"'));
      // The other device's list: Work and its own Travel, and a note tagged Travel.
      shell.writeOutside(ws("data/notes/tags.json"), dataFixtureText("tags-from-other-device.json"));
      shell.writeOutside(ws("Trip.md"), "---\ntags: [travel]\n---\nPacking");
      shell.writeOutside(
        ws(".plumea/vision-boards.json"),
        JSON.stringify([
          { id: "1", name: "My Vision Board", items: [] },
          { id: "b2", name: "Garden", items: [] },
        ]),
      );
      act(() => rescan(view));
      await waitFor(() => expect(view.notes.notes.map((note) => note.path)).toEqual(["a.md", "Trip.md"]));
      const trip = view.notes.notes.find((note) => note.path === "Trip.md")!;
      expect(trip.tags.map((tag) => tag.id)).toEqual(["travel-laptop"]);
      expect(view.notes.tags.filter((tag) => tag.name === "Travel")).toHaveLength(1);
      expect(view.notes.visionBoards.map((board) => board.name)).toEqual(["My Vision Board", "Garden"]);
      await act(() => view.notes.persistBundle());
      const stored = JSON.parse(shell.read(ws("data/notes/tags.json"))!) as { name: string }[];
      expect(stored.filter((tag) => tag.name === "Travel")).toHaveLength(1);
    },
  );

  it("leaves a tag list that is not a list as it is, and holds back its saves", async () => {
    const text = dataFixtureText("tags-not-a-list.json");
    const view = await openApproved({ "a.md": "x", "data/notes/tags.json": text });
    await waitFor(() => expect(view.fs.blockedFiles).toHaveLength(1));
    expect(view.fs.blockedFiles[0]).toMatchObject({
      file: "data/notes/tags.json",
      reason: expect.stringContaining("holds JSON that is not a list"),
    });
    await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
    act(() => void view.notes.addTag({ name: "New", color: "" }));
    await waitFor(() => expect(view.fs.lastError).toContain("could not read data/notes/tags.json"));
    expect(shell.read(ws("data/notes/tags.json"))).toBe(text);
  });

  it("keeps the lists as they are when the tag list stops being readable, and saves nothing over it", async () => {
    const tags = [{ id: "t1", name: "Garden", color: "#10B981" }];
    const view = await openApproved({ "a.md": "x", "data/notes/tags.json": JSON.stringify(tags) });
    await waitFor(() => expect(view.notes.tags.map((tag) => tag.name)).toEqual(["Garden"]));
    shell.writeOutside(ws("data/notes/tags.json"), "[{half written");
    // A save meets the unreadable file, then "Try again" reads it again.
    act(() => void view.notes.addTag({ name: "Roses", color: "" }));
    await waitFor(() => expect(view.fs.blockedFiles).toHaveLength(1));
    const tagReads = () =>
      shell.calls.filter((call) => String(call.args.path ?? "").endsWith("data/notes/tags.json")).length;
    const before = tagReads();
    act(() => view.notes.reloadNotes());
    await waitFor(() => expect(tagReads()).toBeGreaterThan(before));
    await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
    expect(view.notes.tags.map((tag) => tag.name)).toEqual(["Garden", "Roses"]);
    expect(view.notes.visionBoards.map((board) => board.name)).toEqual(["My Vision Board"]);
    expect(view.fs.blockedFiles[0]).toMatchObject({ file: "data/notes/tags.json" });
    expect(shell.read(ws("data/notes/tags.json"))).toBe("[{half written");
  });
});

describe("workspace tree", () => {
  it("opens the top folders of a new workspace and creates folders through the native command", async () => {
    const view = await openApproved({ "Projects/a.md": "x", "Areas/b.md": "y" });
    await waitFor(() =>
      expect([...view.workspace.expandedDirectories].sort()).toEqual(["", "Areas", "Projects"]),
    );
    await act(() => view.workspace.createDirectory("Projects", " Ideas "));
    expect(shell.calls.find((call) => call.name === "create_workspace_directory")!.args).toEqual({
      relativePath: "Projects/Ideas",
    });
    expect(
      view.workspace.scan?.root.directories
        .find((node) => node.name === "Projects")
        ?.directories.map((node) => node.path),
    ).toEqual(["Projects/Ideas"]);
    expect(view.workspace.expandedDirectories.has("Projects")).toBe(true);
    await waitFor(
      () =>
        expect(JSON.parse(shell.read(ws(".plumea/workspace.json"))!).expandedDirectories).toEqual([
          "Areas",
          "Projects",
        ]),
      SAVE_WAIT,
    );
  });

  it("renames a folder and the notes follow after the rescan", async () => {
    const view = await openApproved({ "Projects/a.md": "x" });
    await act(() => view.workspace.renameEntry("Projects", "Work"));
    await waitFor(() => expect(view.notes.notes.map((note) => note.path)).toEqual(["Work/a.md"]));
  });

  it("offers folder actions on app storage through the native commands", async () => {
    const view = renderStorage();
    await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
    expect(view.workspace.canManageDirectories).toBe(true);
    await act(() => view.workspace.createDirectory("", "Ideas"));
    expect(shell.isDirectory(`${DATA_DIR}/workspace/Ideas`)).toBe(true);
  });

  it("passes the native refusal through", async () => {
    const view = await openApproved({ "Projects/a.md": "x" });
    await act(() =>
      expect(view.workspace.createDirectory("", "Projects")).rejects.toThrow("Projects already exists."),
    );
    expect(view.workspace.lastError).toBe("Projects already exists.");
  });
});

describe("older notes", () => {
  it("offers notes from the old file and browser storage once, and writes the marker with the count", async () => {
    localStorage.setItem(
      "plumea-notes",
      JSON.stringify([{ title: "From browser", content: "b", tags: [{ name: "t" }] }]),
    );
    const view = await openApproved({
      "Old.md": "exists",
      "data/notes/notes.json": JSON.stringify({
        notes: [{ title: "Old", content: "o", isPinned: true }, { title: " " }],
      }),
    });
    expect(view.notes.pendingMigration).toMatchObject({
      total: 3,
      titles: ["Old", "Untitled", "From browser"],
    });
    const result = await act(() => view.notes.runMigration());
    expect(result).toEqual({ written: ["Old 2.md", "Untitled.md", "From browser.md"], failures: [] });
    expect(shell.read(ws("Old 2.md"))).toMatch(/^---\npinned: true\ncreated: .*\nupdated: .*\n---\no$/);
    expect(shell.read(ws("From browser.md"))).toMatch(/^---\ntags: \[t\]\n/);
    expect(JSON.parse(shell.read(ws(".plumea/notes-migrated.json"))!).noteCount).toBe(3);
    await waitFor(() => expect(view.notes.notes).toHaveLength(4));
    expect(view.notes.pendingMigration).toBeNull();
  });
});

describe("importing Markdown files", () => {
  const cases: [string, string, { file: RegExp; content: string; tags: string[]; pinned: boolean }][] = [
    [
      "reads the file's own front matter as a note file's, keeping the keys it does not know",
      "---\ntags: [Ideas]\npinned: true\ncreated: 2024-05-01T10:00:00.000Z\nsource: the web\n---\n# Plan\nbody\n",
      {
        file: /^---\ntags: \[Ideas\]\npinned: true\ncreated: 2024-05-01T10:00:00.000Z\nsource: the web\nupdated: \S+Z\n---\n# Plan\nbody\n$/,
        content: "# Plan\nbody\n",
        tags: ["Ideas"],
        pinned: true,
      },
    ],
    [
      "keeps a file without front matter as it was imported before",
      "# Plan\nbody\n",
      {
        file: /^---\ncreated: \S+Z\nupdated: \S+Z\n---\n# Plan\nbody\n$/,
        content: "# Plan\nbody\n",
        tags: [],
        pinned: false,
      },
    ],
  ];
  it.each(cases)("%s", async (_, text, expected) => {
    const view = await openApproved({ "a.md": "x" });
    await act(() =>
      view.notes.addNotes(importInputs({ sources: [{ name: "Plan.md", text }], failures: [] })),
    );
    expect(shell.read(ws("Plan.md"))).toMatch(expected.file);
    const note = view.notes.notes.find((candidate) => candidate.path === "Plan.md")!;
    expect(note.content).toBe(expected.content);
    expect(note.tags.map((tag) => tag.name)).toEqual(expected.tags);
    expect(note.isPinned).toBe(expected.pinned);
    // The next load reads the same note.
    await act(() => view.workspace.refresh());
    await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
    await bodiesLoaded(view);
    const loaded = view.notes.notes.find((candidate) => candidate.path === "Plan.md")!;
    expect(loaded.content).toBe(expected.content);
    expect(loaded.tags.map((tag) => tag.name)).toEqual(expected.tags);
  });
});
