// The workspace from the page in the real program: a folder picked in the folder
// dialog is approved, notes are saved atomically with conflict detection, and the
// page's file operations stay inside their scope.
import assert from "node:assert/strict";
import { readFile, rm, stat, utimes, writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, test } from "node:test";
import { makeUserDirs, startPlumea, tempFolder, usePlumea } from "./harness.mjs";

const picked = await tempFolder("workspace");
const app = usePlumea({ pick: picked });

async function ok(name, args) {
  const reply = await app.invoke(name, args);
  assert.equal(reply.ok, true, `${name} failed: ${JSON.stringify(reply.error)}`);
  return reply.value;
}

describe("workspace", () => {
  test("a folder picked in the dialog is approved, one not picked is refused", async () => {
    await app.open("/");
    const elsewhere = await tempFolder("elsewhere");
    assert.deepEqual(await app.invoke("approve_workspace", { path: elsewhere }), {
      ok: false,
      error: `${elsewhere} was not chosen as a workspace folder in Plumea.`,
    });

    const chosen = await ok("shell.dialog.open", {
      directory: true,
      multiple: false,
      recursive: false,
      title: "Choose your Plumea workspace folder",
    });
    assert.equal(chosen, picked);
    assert.deepEqual(await ok("approve_workspace", { path: chosen }), {
      path: picked,
      name: path.basename(picked),
      sidecarPath: path.join(picked, ".plumea"),
    });
    assert.ok((await stat(path.join(picked, ".plumea/backups"))).isDirectory());
    assert.ok((await stat(path.join(picked, ".plumea/media"))).isDirectory());
  });

  test("notes are written, and an outside edit is a conflict", async () => {
    const first = await ok("write_workspace_note", {
      relativePath: "Projects/plan.md",
      contents: "# Plan\n",
      expectedRevision: null,
    });
    assert.equal(first.path, "Projects/plan.md");
    assert.match(first.revision, /^\d+-7-\d+$/);
    assert.equal(await ok("workspace_note_revision", { relativePath: "Projects/plan.md" }), first.revision);
    assert.equal(await readFile(path.join(picked, "Projects/plan.md"), "utf8"), "# Plan\n");

    const second = await ok("write_workspace_note", {
      relativePath: "Projects/plan.md",
      contents: "# Plan v2\n",
      expectedRevision: first.revision,
    });
    assert.equal(
      await readFile(path.join(picked, ".plumea/backups/Projects_plan.md.bak"), "utf8"),
      "# Plan\n",
    );

    await writeFile(path.join(picked, "Projects/plan.md"), "edited elsewhere\n");
    const later = new Date(Date.now() + 5000);
    await utimes(path.join(picked, "Projects/plan.md"), later, later);
    assert.deepEqual(
      await app.invoke("write_workspace_note", {
        relativePath: "Projects/plan.md",
        contents: "# Plan v3\n",
        expectedRevision: second.revision,
      }),
      { ok: false, error: "Projects/plan.md changed outside Plumea since it was opened." },
    );
    assert.equal(await readFile(path.join(picked, "Projects/plan.md"), "utf8"), "edited elsewhere\n");
  });

  test("folder entries: create, rename, move, preview and delete", async () => {
    assert.equal(await ok("create_workspace_directory", { relativePath: "Archive/2024" }), "Archive/2024");
    assert.equal(
      await ok("rename_workspace_entry", { relativePath: "Projects/plan.md", newName: "  notes.md " }),
      "Projects/notes.md",
    );
    assert.equal(
      await ok("move_workspace_entry", {
        relativePath: "Projects/notes.md",
        destinationDirectory: "Archive/2024",
      }),
      "Archive/2024/notes.md",
    );
    assert.deepEqual(await ok("preview_workspace_deletion", { relativePath: "Archive" }), {
      isDirectory: true,
      fileCount: 1,
      directoryCount: 1,
    });
    assert.deepEqual(
      await app.invoke("move_workspace_entry", { relativePath: "Archive", destinationDirectory: ".plumea" }),
      {
        ok: false,
        error: ".plumea holds Plumea's own files and cannot be changed here.",
      },
    );
    assert.equal(await ok("delete_workspace_entry", { relativePath: "Archive" }), null);
    assert.equal(await ok("workspace_note_revision", { relativePath: "Archive/2024/notes.md" }), null);
    // Arguments are read before the workspace is consulted.
    assert.deepEqual(await app.invoke("write_workspace_note", { relativePath: 5, contents: "" }), {
      ok: false,
      error:
        "invalid args `relativePath` for command `write_workspace_note`: invalid type: integer `5`, expected a string",
    });
  });

  test("the page's file operations reach the workspace and nothing outside the scope", async () => {
    const todos = await ok("shell.path.join", { paths: [picked, ".plumea", "todos.json"] });
    assert.equal(await ok("shell.fs.write_text_file", { path: todos, contents: "[]" }), null);
    assert.equal(await ok("shell.fs.read_text_file", { path: todos }), "[]");

    const bashrc = path.join(app.dirs.home, ".bashrc");
    await writeFile(bashrc, "secret\n");
    assert.deepEqual(await app.invoke("shell.fs.read_text_file", { path: bashrc }), {
      ok: false,
      error: `forbidden path: ${bashrc}`,
    });
    assert.deepEqual(await app.invoke("shell.window.set_title", { title: "x" }), {
      ok: false,
      error: "Command shell.window.set_title not allowed by ACL",
    });
    // The app-storage root's sidecar folder is granted from the start.
    assert.equal(
      await ok("shell.fs.mkdir", { path: "workspace/.plumea", baseDir: "data", recursive: true }),
      null,
    );
  });

  test("forgetting the workspace leaves every note command without a root", async () => {
    assert.equal(await ok("forget_workspace", {}), null);
    assert.deepEqual(await app.invoke("workspace_note_revision", { relativePath: "Projects/plan.md" }), {
      ok: false,
      error: "No workspace folder has been chosen yet.",
    });
  });
});

describe("grants across runs", () => {
  test("a folder chosen in an earlier run is approved again without the dialog", async () => {
    // Folders of our own, so they outlive the first run.
    const dirs = await makeUserDirs("workspace-runs");
    const first = await startPlumea({ label: "workspace-first-run", dirs, pick: picked });
    try {
      const chosen = await first.invoke("shell.dialog.open", { directory: true });
      assert.equal(chosen.value, picked);
      assert.equal((await first.invoke("approve_workspace", { path: picked })).ok, true);
    } finally {
      await first.close();
    }
    const second = await startPlumea({ label: "workspace-second-run", dirs, pick: "cancel" });
    try {
      assert.deepEqual(await second.invoke("shell.dialog.open", { directory: true }), {
        ok: true,
        value: null,
      });
      const again = await second.invoke("approve_workspace", { path: picked });
      assert.equal(again.ok, true, JSON.stringify(again.error));
      assert.equal(
        (await second.invoke("shell.fs.exists", { path: path.join(picked, ".plumea", "media") })).value,
        true,
      );
      const other = await tempFolder("never-chosen");
      assert.deepEqual(await second.invoke("approve_workspace", { path: other }), {
        ok: false,
        error: `${other} was not chosen as a workspace folder in Plumea.`,
      });
    } finally {
      await second.close();
      await rm(dirs.root, { recursive: true, force: true });
    }
  });
});
