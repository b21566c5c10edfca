// The native file paths in the real program: the page's file scope tells letter cases
// apart, and a note with a very long name saves again and again.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readdir, readFile, realpath, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { usePlumea } from "./harness.mjs";

const parent = await realpath(await mkdtemp(path.join(os.tmpdir(), "plumea-e2e-native-fs-")));
const picked = path.join(parent, "Notes");
const sibling = path.join(parent, "notes");
await mkdir(picked);
await mkdir(sibling);
await writeFile(path.join(sibling, "secret.md"), "secret\n");
const app = usePlumea({ pick: picked });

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
});
