// The page's storage layer in the real program: app storage at the first start,
// an empty folder picked through the dialog getting the welcome notes and the
// page's files, and the native note rules the page relies on (conflicts,
// create-only writes, backups, rename and move followed by a rescan).
import assert from "node:assert/strict";
import { mkdtemp, readdir, readFile, rm, stat, utimes, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { makeUserDirs, startPlumea, waitFor } from "./harness.mjs";

const rig = {};

before(
  async () => {
    rig.dirs = await makeUserDirs("storage");
    rig.folder = await mkdtemp(path.join(os.tmpdir(), "plumea-e2e-storage-ws-"));
    rig.app = await startPlumea({ dirs: rig.dirs, pick: rig.folder });
  },
  { timeout: 90_000 },
);

after(
  async () => {
    await rig.app?.close();
    if (!process.env.PLUMEA_E2E_KEEP) {
      await rm(rig.dirs.root, { recursive: true, force: true });
      await rm(rig.folder, { recursive: true, force: true });
    }
  },
  { timeout: 30_000 },
);

async function listTree(root) {
  const out = [];
  const walk = async (dir, prefix) => {
    for (const entry of (await readdir(dir, { withFileTypes: true })).sort((a, b) =>
      a.name < b.name ? -1 : 1,
    )) {
      const name = `${prefix}${entry.name}`;
      if (entry.isDirectory()) {
        out.push(`${name}/`);
        await walk(path.join(dir, entry.name), `${name}/`);
      } else out.push(name);
    }
  };
  await walk(root, "");
  return out.sort();
}

// The page's file operations and the workspace commands land with their module;
// until both are in the build these cases have nothing to drive.
async function skipUntilBuilt(t) {
  for (const [name, args] of [
    ["shell.fs.exists", { path: rig.folder }],
    ["workspace_note_revision", { relativePath: "x.md" }],
  ]) {
    const reply = await rig.app.invoke(name, args);
    const absent = [`Command ${name} not found`, `Command ${name} not allowed by ACL`];
    if (reply.ok === false && absent.includes(reply.error)) {
      t.skip(`${name} is not in this build`);
      return false;
    }
  }
  return true;
}

/** Waits until the page shows every one of `texts` (the notes list shows note titles). */
function waitForText(app, texts, message) {
  return waitFor(
    async () => {
      const shown = await app.evaluate(() => document.body.innerText);
      return texts.every((text) => shown.includes(text));
    },
    { timeout: 20_000, message },
  );
}

const read = (root, name) => readFile(path.join(root, name), "utf8");
const exists = (file) =>
  stat(file).then(
    () => true,
    () => false,
  );

const DEFAULT_TAGS = [
  { id: "1", name: "Personal", color: "#9b87f5" },
  { id: "2", name: "Work", color: "#0EA5E9" },
  { id: "3", name: "Ideas", color: "#10B981" },
  { id: "4", name: "Important", color: "#F97316" },
];

test("the first start prepares app storage inside the data folder", async (t) => {
  if (!(await skipUntilBuilt(t))) return;
  const appStorage = path.join(rig.dirs.dataDir, "workspace");
  await waitFor(() => exists(path.join(appStorage, "data/notes/tags.json")), {
    message: "app storage's tag list",
  });
  const tree = await listTree(appStorage);
  for (const folder of [
    "data/",
    "data/notes/",
    "data/settings/",
    ".plumea/",
    ".plumea/backups/",
    ".plumea/media/",
  ]) {
    assert.ok(tree.includes(folder), `${folder} in ${tree.join(", ")}`);
  }
  assert.deepEqual(JSON.parse(await read(appStorage, "data/notes/tags.json")), DEFAULT_TAGS);
  // App storage is approved like a chosen folder, so the welcome notes land there too.
  await waitFor(() => exists(path.join(appStorage, "Welcome to Plumea.md")), {
    message: "the welcome notes in app storage",
  });
});

test("an empty folder chosen in the dialog gets the welcome notes and the page's files, exactly once", async (t) => {
  if (!(await skipUntilBuilt(t))) return;
  const { app, folder } = rig;
  const picked = await app.invoke("shell.dialog.open", {
    directory: true,
    multiple: false,
    recursive: false,
    title: "Choose your Plumea workspace folder",
  });
  assert.deepEqual(picked, { ok: true, value: folder });
  const approved = await app.invoke("approve_workspace", { path: folder });
  assert.equal(approved.ok, true, JSON.stringify(approved));
  await app.evaluate(
    (remembered) => localStorage.setItem("plumea-workspace-path", remembered),
    approved.value.path,
  );
  await app.open("/");

  // The welcome notes and the open folders file are written by separate steps, in no set order.
  const firstFiles = [".plumea/workspace.json", "Welcome to Plumea.md", "Markdown Cheat Sheet.md"];
  for (const file of firstFiles) {
    await waitFor(() => exists(path.join(folder, file)), { timeout: 20_000, message: `${file} was not written` });
  }
  // Other parts of the program keep files here too (reminders, to-do lists); these are the storage layer's.
  const tree = await listTree(folder);
  const expected = [
    ".plumea/",
    ".plumea/backups/",
    ".plumea/media/",
    ".plumea/notes-migrated.json",
    ".plumea/vision-boards.json",
    ".plumea/workspace.json",
    "Markdown Cheat Sheet.md",
    "Welcome to Plumea.md",
    "data/",
    "data/notes/",
    "data/notes/tags.json",
    "data/settings/",
  ];
  assert.deepEqual(
    tree.filter((name) => expected.includes(name)),
    expected,
  );
  assert.deepEqual(
    tree.filter((name) => !name.startsWith(".plumea/") && !expected.includes(name)),
    [],
  );
  assert.match(
    await read(folder, "Welcome to Plumea.md"),
    /^---\npinned: true\ncreated: \d{4}-\d\d-\d\dT[\d:.]+Z\nupdated: [\d:.TZ-]+\n---\n# Welcome to Plumea!\n/,
  );
  assert.match(
    await read(folder, "Markdown Cheat Sheet.md"),
    /^---\ncreated: [\d:.TZ-]+\nupdated: [\d:.TZ-]+\n---\n# Markdown Cheat Sheet\n/,
  );
  const marker = JSON.parse(await read(folder, ".plumea/notes-migrated.json"));
  assert.deepEqual(Object.keys(marker), ["version", "migratedAt", "noteCount"]);
  assert.deepEqual([marker.version, marker.noteCount], [1, 0]);
  assert.equal(
    await read(folder, ".plumea/vision-boards.json"),
    '[\n  {\n    "id": "1",\n    "name": "My Vision Board",\n    "items": []\n  }\n]',
  );
  assert.deepEqual(JSON.parse(await read(folder, "data/notes/tags.json")), DEFAULT_TAGS);
  assert.equal(
    await read(folder, ".plumea/workspace.json"),
    '{\n  "version": 1,\n  "expandedDirectories": [],\n  "lastActiveFile": null\n}',
  );

  await waitForText(
    app,
    ["Welcome to Plumea", "Markdown Cheat Sheet"],
    "the welcome notes in the notes list",
  );

  // A second start on the same folder finds notes and writes no more.
  await app.open("/");
  await waitFor(() => app.evaluate(() => document.readyState === "complete"));
  assert.deepEqual(
    (await listTree(folder)).filter((name) => name.endsWith(".md")),
    ["Markdown Cheat Sheet.md", "Welcome to Plumea.md"],
  );
});

test("a note edited outside Plumea is a conflict, and a create-only write never replaces a file", async (t) => {
  if (!(await skipUntilBuilt(t))) return;
  const { app, folder } = rig;
  const label = "Welcome to Plumea.md";
  const before = await app.invoke("workspace_note_revision", { relativePath: label });
  assert.match(before.value, /^\d+-\d+-\d+$/);
  await writeFile(path.join(folder, label), "edited elsewhere");
  const later = new Date(Date.now() + 5_000);
  await utimes(path.join(folder, label), later, later);

  const stale = await app.invoke("write_workspace_note", {
    relativePath: label,
    contents: "mine",
    expectedRevision: before.value,
  });
  assert.deepEqual(stale, { ok: false, error: `${label} changed outside Plumea since it was opened.` });
  const createOnly = await app.invoke("write_workspace_note", {
    relativePath: label,
    contents: "mine",
    expectedRevision: "",
  });
  assert.deepEqual(createOnly, { ok: false, error: `${label} changed outside Plumea since it was opened.` });
  assert.equal(await read(folder, label), "edited elsewhere");

  const forced = await app.invoke("write_workspace_note", {
    relativePath: label,
    contents: "mine",
    expectedRevision: null,
  });
  assert.equal(forced.ok, true);
  assert.equal(await read(folder, label), "mine");
  assert.equal(await read(folder, ".plumea/backups/Welcome to Plumea.md.bak"), "edited elsewhere");
});

test("renamed and moved notes are found by the next scan, and the new folder is opened", async (t) => {
  if (!(await skipUntilBuilt(t))) return;
  const { app, folder } = rig;
  assert.deepEqual(await app.invoke("create_workspace_directory", { relativePath: "Projects" }), {
    ok: true,
    value: "Projects",
  });
  assert.deepEqual(
    await app.invoke("move_workspace_entry", {
      relativePath: "Markdown Cheat Sheet.md",
      destinationDirectory: "Projects",
    }),
    {
      ok: true,
      value: "Projects/Markdown Cheat Sheet.md",
    },
  );
  assert.deepEqual(
    await app.invoke("rename_workspace_entry", {
      relativePath: "Projects/Markdown Cheat Sheet.md",
      newName: "Cheats.md",
    }),
    {
      ok: true,
      value: "Projects/Cheats.md",
    },
  );
  await rm(path.join(folder, ".plumea/workspace.json"));
  await app.open("/");
  // A workspace without stored open folders opens every top folder it scans.
  await waitFor(
    async () =>
      (await exists(path.join(folder, ".plumea/workspace.json"))) &&
      JSON.parse(await read(folder, ".plumea/workspace.json")).expandedDirectories.length > 0,
    {
      timeout: 20_000,
      message: "the open folders after the rescan",
    },
  );
  assert.deepEqual(JSON.parse(await read(folder, ".plumea/workspace.json")).expandedDirectories, [
    "Projects",
  ]);
  assert.deepEqual(
    (await listTree(folder)).filter((name) => name.endsWith(".md")),
    ["Projects/Cheats.md", "Welcome to Plumea.md"],
  );
  // A write still under way shows its temporary file for a moment; none may stay behind.
  await waitFor(async () => !(await listTree(folder)).some((name) => name.includes("plumea-tmp")), {
    timeout: 10_000,
    message: "a temporary file stayed in the workspace",
  });
  await waitForText(app, ["Cheats", "Welcome to Plumea"], "the moved and renamed note in the notes list");
});
