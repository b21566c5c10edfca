// The storage layer in browser mode, in Debian's Chromium: a test page built from
// the real storage modules, with an origin-private folder standing in for the picker.
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { build } from "vite";
import { launchChromium, openPage, REPO_ROOT, serveDist, useBrowser } from "./harness.mjs";

const rig = {};

before(
  async () => {
    rig.dir = await mkdtemp(path.join(os.tmpdir(), "plumea-storage-e2e-"));
    await build({
      configFile: false,
      logLevel: "warn",
      resolve: { alias: { "@": path.join(REPO_ROOT, "web/src") } },
      build: {
        outDir: rig.dir,
        emptyOutDir: false,
        lib: {
          entry: path.join(REPO_ROOT, "web/e2e/browser/storage.entry.tsx"),
          formats: ["es"],
          fileName: () => "storage.js",
        },
      },
      define: { "process.env.NODE_ENV": '"production"' },
    });
    await writeFile(
      path.join(rig.dir, "index.html"),
      '<!doctype html><title>Plumea</title><script type="module" src="/storage.js"></script>',
    );
    rig.server = await serveDist(rig.dir);
    rig.browser = await launchChromium();
  },
  { timeout: 120_000 },
);

after(async () => {
  await rig.browser?.close();
  await rig.server?.close();
  if (rig.dir) await rm(rig.dir, { recursive: true, force: true });
});

async function open(folder) {
  const tab = await openPage(rig.browser, rig.server.origin, "/", { folder });
  await tab.page.waitForFunction(() => Boolean(window.storageTest));
  return tab;
}

async function readFilesOnce(tab, folder, ready) {
  for (let attempt = 0; attempt < 100; attempt++) {
    const files = await tab.readFiles(folder);
    if (ready(files)) return files;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${folder} never reached the expected state`);
}

const waitForSnapshot = (tab, check) =>
  tab.page
    .waitForFunction(
      `(() => { const s = window.storageTest.snapshot(); return s && (${check})(s) ? s : null; })()`,
      null,
      { timeout: 15_000 },
    )
    .then((handle) => handle.jsonValue());

test("note files: revisions, conflicts, moves and refusals on a browser folder", async () => {
  const tab = await open("e2e/files");
  const result = await tab.page.evaluate(() => window.storageTest.filesLayer());
  assert.deepEqual(result, {
    revisionForm: true,
    conflict: { name: "NoteConflictError", message: "dir/a.md changed outside Plumea since it was opened." },
    deleteFolder: "InvalidPathError",
    moved: "dir/b.md",
    emptyLabel: "A note path cannot be empty.",
    scanned: ["dir/b.md"],
    loaded: [["dir/b.md", "moved"]],
  });
  const files = await tab.readFiles("e2e/files");
  assert.equal(files[".plumea/todos.json"], '[\n  {\n    "id": "x"\n  }\n]');
  assert.equal(files["dir/a.md"], undefined);
  assert.ok(!Object.keys(files).some((name) => name.includes("plumea-tmp")));
  tab.assertNoConsoleErrors();
});

test("choosing an empty folder writes the welcome notes and the page files, and the folder comes back after a reload", async () => {
  const tab = await open("e2e/workspace");
  await tab.page.evaluate(() => window.storageTest.mount());
  const start = await waitForSnapshot(tab, "(s) => s.status !== 'uninitialized'");
  assert.equal(start.status, "no-directory");

  assert.equal(await tab.page.evaluate(() => window.storageTest.select()), true);
  const ready = await waitForSnapshot(tab, "(s) => s.notesStatus === 'ready' && s.notes.length === 2");
  assert.deepEqual(ready.notes, [
    { path: "Markdown Cheat Sheet.md", title: "Markdown Cheat Sheet", isPinned: false },
    { path: "Welcome to Plumea.md", title: "Welcome to Plumea", isPinned: true },
  ]);
  // The open folders are saved half a second after they settle.
  const files = await readFilesOnce(tab, "e2e/workspace", (found) => ".plumea/workspace.json" in found);
  assert.deepEqual(
    Object.keys(files).filter((name) => !name.endsWith(".md")),
    [
      ".plumea/notes-migrated.json",
      ".plumea/vision-boards.json",
      ".plumea/workspace.json",
      "data/notes/tags.json",
    ],
  );
  assert.match(
    files["Welcome to Plumea.md"],
    /^---\npinned: true\ncreated: \S+Z\nupdated: \S+Z\n---\n# Welcome to Plumea!\n/,
  );

  const added = await tab.page.evaluate(() => window.storageTest.addNote("Plan", "first"));
  assert.equal(added, "Plan.md");
  await tab.writeFiles("e2e/workspace", { "Plan.md": "edited elsewhere" });
  const conflict = await tab.page.evaluate(() =>
    window.storageTest.updateNote("Plan.md", { content: "mine" }),
  );
  assert.deepEqual(conflict, {
    ok: false,
    name: "NoteConflictError",
    message: "Plan.md changed outside Plumea since it was opened.",
  });
  const forced = await tab.page.evaluate(() =>
    window.storageTest.updateNote("Plan.md", { content: "mine", title: "Plan B" }, true),
  );
  assert.deepEqual(forced, { ok: true, path: "Plan B.md" });
  const after = await tab.readFiles("e2e/workspace");
  assert.equal(after["Plan.md"], undefined);
  assert.match(after["Plan B.md"], /\n---\nmine$/);

  await tab.goto("/");
  await tab.page.waitForFunction(() => Boolean(window.storageTest));
  await tab.page.evaluate(() => window.storageTest.mount());
  const restored = await waitForSnapshot(tab, "(s) => s.notesStatus === 'ready'");
  assert.equal(restored.rootName, "workspace");
  assert.deepEqual(
    restored.notes.map((note) => note.path),
    ["Markdown Cheat Sheet.md", "Plan B.md", "Welcome to Plumea.md"],
  );
  tab.assertNoConsoleErrors();
});

test("a cancelled picker changes nothing and logs no error", async () => {
  const tab = await openPage(rig.browser, rig.server.origin, "/", { cancelPicker: true });
  await tab.page.waitForFunction(() => Boolean(window.storageTest));
  await tab.page.evaluate(() => window.storageTest.mount());
  await waitForSnapshot(tab, "(s) => s.status === 'no-directory'");
  assert.equal(await tab.page.evaluate(() => window.storageTest.select()), false);
  const state = await waitForSnapshot(tab, "(s) => true");
  assert.deepEqual([state.status, state.lastError], ["no-directory", null]);
  tab.assertNoConsoleErrors();
});

// The same flow in the built page itself: the storage chip's folder button.
const app = useBrowser();

test("in the built page, choosing a folder shows the welcome notes it wrote there", async () => {
  const tab = await app.open("/", { folder: "e2e/app-workspace" });
  await tab.page.getByRole("button", { name: "Choose workspace folder" }).click();
  await tab.page.getByText("Markdown Cheat Sheet").first().waitFor({ timeout: 15_000 });
  await tab.page.getByText("Welcome to Plumea").first().waitFor({ timeout: 15_000 });
  const files = await readFilesOnce(tab, "e2e/app-workspace", (found) => "data/notes/tags.json" in found);
  assert.deepEqual(
    Object.keys(files).filter((name) => name.endsWith(".md")),
    ["Markdown Cheat Sheet.md", "Welcome to Plumea.md"],
  );
  // The page showed those writes as they ran, which is what the folder reader waits on.
  const writes = await tab.page.evaluate(() => ({ ...document.documentElement.dataset }));
  assert.equal(writes.writesInFlight, "0");
  assert.ok(Number(writes.writesFinished) >= Object.keys(files).length, JSON.stringify(writes));
  tab.assertNoConsoleErrors();
});
