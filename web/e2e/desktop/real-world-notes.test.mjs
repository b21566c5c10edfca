// Notes nobody here wrote, in the real program: a CRLF note and a CR-only note get one
// character typed and saved, and keep their line endings on disk; a Latin-1 note opens
// read-only with the reason and keeps every byte; a file whose name is not UTF-8 is
// listed readably, opens and saves to that very file beside a look-alike.
import assert from "node:assert/strict";
import { copyFile, readdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { by, chooseWorkspace, REPO_ROOT, sleep, tempFolder, usePlumea, waitFor } from "./harness.mjs";

const FIXTURES = path.join(REPO_ROOT, "web/src/testing/fixtures/notes");
const NOTES = ["crlf.md", "cr-only.md", "latin1.md"];
// "café.md" with its é as one Latin-1 byte, and the UTF-8 name it looks like once decoded.
const LATIN1_NAME = Buffer.from("caf\xe9.md", "latin1");
const LOOK_ALIKE = "café.md";

let workspace;

const app = usePlumea(async () => {
  workspace = await tempFolder("real-world");
  for (const name of NOTES) await copyFile(path.join(FIXTURES, name), path.join(workspace, name));
  await writeFile(Buffer.concat([Buffer.from(`${workspace}/`), LATIN1_NAME]), "Latin-1 name\n");
  await writeFile(path.join(workspace, LOOK_ALIKE), "look-alike\n");
  return {
    pick: workspace,
    prepare: async (started) => {
      await started.open("/");
      await chooseWorkspace(started);
    },
  };
});

const onDisk = (name) => readFile(path.join(workspace, name));
const fixture = (name) => readFile(path.join(FIXTURES, name));
const editor = by.label("Note content");

async function openNote(title) {
  await app.click(by.note(title), { timeout: 15_000 });
  await app.find(editor, { timeout: 15_000 });
}

async function typeAtEndAndSave(text) {
  await app.typeAtEnd(editor, text);
  await app.type(editor, Key.chord(Key.CONTROL, "s"));
}

/** The text after the front matter's closing line, whatever its line ending. */
const bodyOf = (text) => text.replace(/^---(\r\n|\n|\r)[\s\S]*?(\r\n|\n|\r)---(\r\n|\n|\r)/, "");

for (const [name, ending] of [
  ["crlf.md", "\r\n"],
  ["cr-only.md", "\r"],
]) {
  test(`${name}: one typed character is saved with the note's own line endings`, async () => {
    const original = (await fixture(name)).toString("utf8");
    await openNote(name.replace(/\.md$/, ""));
    await typeAtEndAndSave("x");
    const saved = await waitFor(
      async () => {
        const text = (await onDisk(name)).toString("utf8");
        return text !== original ? text : null;
      },
      { timeout: 15_000, message: `${name} was not saved` },
    );
    assert.equal(bodyOf(saved), `${bodyOf(original)}x`);
    assert.deepEqual([...new Set(saved.match(/\r\n|\n|\r/g))], [ending]);
  });
}

test("latin1.md: opens read-only with the reason, and nothing is written", async () => {
  await openNote("latin1");
  await app.find(by.xpath("//*[@role='status'][contains(., 'is not UTF-8 text')]"), { timeout: 15_000 });
  assert.equal(await app.attribute(editor, "readonly"), "true");
  await typeAtEndAndSave("x");
  await sleep(1500);
  assert.deepEqual(await onDisk("latin1.md"), await fixture("latin1.md"));
});

test("a file name that is not UTF-8 is listed readably, opens and saves to that file", async () => {
  const names = async () =>
    (await readdir(workspace, { encoding: "buffer" })).map((name) => name.toString("hex")).sort();
  const before = await names();
  await openNote("caf\uFFFD");
  assert.equal(await app.value(editor), "Latin-1 name\n");
  assert.equal(await app.attribute(editor, "readonly"), null);
  assert.equal((await app.driver.findElements(by.xpath("//*[contains(., 'could not be read')]"))).length, 0);
  await typeAtEndAndSave("x");
  const file = Buffer.concat([Buffer.from(`${workspace}/`), LATIN1_NAME]);
  const saved = await waitFor(
    async () => {
      const text = await readFile(file, "utf8");
      return text.endsWith("Latin-1 name\nx") ? text : null;
    },
    { timeout: 15_000, message: "the Latin-1 named file was not saved" },
  );
  assert.equal(bodyOf(saved), "Latin-1 name\nx");
  await app.find(by.xpath("//*[contains(., 'Written to caf\uFFFD.md.')]"), { timeout: 15_000 });
  assert.equal(await readFile(path.join(workspace, LOOK_ALIKE), "utf8"), "look-alike\n");
  assert.deepEqual(await names(), before);
});
