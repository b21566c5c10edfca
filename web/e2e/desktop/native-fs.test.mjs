// The native file paths in the real program: the page's file scope tells letter cases
// apart, a note with a very long name saves again and again, data-file writes keep to
// the open workspace and the page's scope, and a workspace replaced by a link from
// outside is refused instead of followed.
import assert from "node:assert/strict";
import { mkdir, readdir, readFile, rename, symlink, writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, test } from "node:test";
import { tempFolder, usePlumea } from "./harness.mjs";

const parent = await tempFolder("native-fs");
const picked = path.join(parent, "Notes");
const sibling = path.join(parent, "notes");
// Picked in the same dialog as Notes, never approved.
const alsoPicked = path.join(parent, "Picked");
const outside = path.join(parent, "outside");
await mkdir(picked);
await mkdir(sibling);
await mkdir(path.join(alsoPicked, ".plumea"), { recursive: true });
await mkdir(path.join(outside, "victim"), { recursive: true });
await writeFile(path.join(sibling, "secret.md"), "secret\n");
await writeFile(path.join(outside, "victim", "keep.md"), "keep\n");
const app = usePlumea({ pick: [picked, alsoPicked] });

async function ok(name, args) {
  const reply = await app.invoke(name, args);
  assert.equal(reply.ok, true, `${name} failed: ${JSON.stringify(reply.error)}`);
  return reply.value;
}

describe("native file paths", () => {
  test("a grant of Notes never reaches its case-variant sibling notes", async () => {
    await app.open("/");
    const chosen = await ok("shell.dialog.open", { directory: true, multiple: false, recursive: false });
    await ok("approve_workspace", { path: chosen });
    await ok("shell.fs.write_text_file", { path: path.join(picked, "own.md"), contents: "own" });
    assert.equal(await ok("shell.fs.read_text_file", { path: path.join(picked, "own.md") }), "own");

    const secret = path.join(sibling, "secret.md");
    assert.deepEqual(await app.invoke("shell.fs.read_text_file", { path: secret }), {
      ok: false,
      error: `forbidden path: ${secret}`,
    });
    assert.deepEqual(await app.invoke("shell.fs.write_text_file", { path: secret, contents: "x" }), {
      ok: false,
      error: `forbidden path: ${secret}`,
    });
    assert.equal((await app.invoke("shell.fs.read_dir", { path: sibling })).ok, false);
    assert.equal(await readFile(secret, "utf8"), "secret\n");
  });

  test("a note whose file name is 240 bytes of CJK saves twice", async () => {
    // 79 characters of three bytes each and ".md": 240 bytes, the temporary and
    // backup names built from it would pass the 255-byte limit if not shortened.
    const name = `${"漢".repeat(79)}.md`;
    assert.equal(Buffer.byteLength(name), 240);
    const relativePath = `Long/${name}`;
    const first = await ok("write_workspace_note", { relativePath, contents: "one\n", expectedRevision: "" });
    const second = await ok("write_workspace_note", {
      relativePath,
      contents: "two\n",
      expectedRevision: first.revision,
    });
    const third = await ok("write_workspace_note", {
      relativePath,
      contents: "three\n",
      expectedRevision: second.revision,
    });
    assert.equal(third.path, relativePath);
    assert.equal(await readFile(path.join(picked, relativePath), "utf8"), "three\n");
    assert.deepEqual(await readdir(path.join(picked, "Long")), [name]);
    const backups = await readdir(path.join(picked, ".plumea/backups"));
    assert.equal(backups.length, 1);
    assert.ok(Buffer.byteLength(backups[0]) <= 255);
    assert.equal(await readFile(path.join(picked, ".plumea/backups", backups[0]), "utf8"), "two\n");
  });

  test("data-file writes reach only the open workspace, within the page's scope", async () => {
    const tasks = path.join(picked, ".vscode/tasks.json");
    assert.deepEqual(
      await app.invoke("write_workspace_file", {
        root: picked,
        relativePath: ".vscode/tasks.json",
        contents: "{}",
      }),
      { ok: false, error: `forbidden path: ${tasks}` },
    );
    assert.deepEqual(
      await app.invoke("write_workspace_file", {
        root: alsoPicked,
        relativePath: ".plumea/todos.json",
        contents: "[]",
      }),
      { ok: false, error: `${alsoPicked} was not opened as the workspace folder in this run of Plumea.` },
    );
    const written = await ok("write_workspace_file", {
      root: picked,
      relativePath: ".plumea/todos.json",
      contents: "[]",
    });
    assert.equal(written.path, ".plumea/todos.json");
    assert.equal(await readFile(path.join(picked, ".plumea/todos.json"), "utf8"), "[]");
    await assert.rejects(readFile(tasks));
    assert.deepEqual(await readdir(path.join(alsoPicked, ".plumea")), []);
  });

  // Last: the workspace is gone from its path afterwards.
  test("a workspace moved away and replaced by a link is refused, and nothing outside changes", async () => {
    await rename(picked, `${picked}.moved`);
    await symlink(outside, picked);
    const moved = `${picked} is no longer the folder chosen as the workspace: it was moved or replaced. Choose the folder again.`;
    const refusals = {
      write_workspace_note: { relativePath: "planted.md", contents: "planted\n" },
      delete_workspace_entry: { relativePath: "victim" },
      rename_workspace_entry: { relativePath: "victim", newName: "renamed" },
      create_workspace_directory: { relativePath: "made" },
      write_workspace_file: { root: picked, relativePath: ".plumea/planted.json", contents: "{}" },
    };
    for (const [name, args] of Object.entries(refusals)) {
      assert.deepEqual(await app.invoke(name, args), { ok: false, error: moved }, name);
    }
    assert.equal((await app.invoke("sync_todo_reminders", { items: [] })).ok, false);
    assert.deepEqual((await readdir(outside)).sort(), ["victim"]);
    assert.deepEqual(await readdir(path.join(outside, "victim")), ["keep.md"]);
  });
});
