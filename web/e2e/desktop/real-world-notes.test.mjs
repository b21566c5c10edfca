// Notes nobody here wrote, in the real program: a CRLF note and a CR-only note get one
// character typed and saved, and keep their line endings on disk; a Latin-1 note opens
// read-only with the reason and keeps every byte; a file whose name is not UTF-8 is
// listed readably, opens and saves to that very file beside a look-alike.
import assert from "node:assert/strict";
import { copyFile, mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { REPO_ROOT, sleep, startPlumea, waitFor } from "./harness.mjs";

const FIXTURES = path.join(REPO_ROOT, "web/src/testing/fixtures/notes");
const NOTES = ["crlf.md", "cr-only.md", "latin1.md"];
// "café.md" with its é as one Latin-1 byte, and the UTF-8 name it looks like once decoded.
const LATIN1_NAME = Buffer.from("caf\xe9.md", "latin1");
const LOOK_ALIKE = "café.md";

let workspace;
let app;

before(
  async () => {
    workspace = await mkdtemp(path.join(os.tmpdir(), "plumea-real-world-"));
    for (const name of NOTES) await copyFile(path.join(FIXTURES, name), path.join(workspace, name));
    await writeFile(Buffer.concat([Buffer.from(`${workspace}/`), LATIN1_NAME]), "Latin-1 name\n");
    await writeFile(path.join(workspace, LOOK_ALIKE), "look-alike\n");
    app = await startPlumea({ pick: workspace });
    await app.open("/");
    await click(By.xpath("//*[@role='menubar']//*[normalize-space()='File']"));
    await click(By.xpath("//*[@role='menuitem'][normalize-space()='Choose Workspace...']"));
    await app.driver.findElement(By.css("body")).sendKeys(Key.ESCAPE);
  },
  { timeout: 90_000 },
);

after(async () => {
  await app?.close();
  await rm(workspace, { recursive: true, force: true });
});

const onDisk = (name) => readFile(path.join(workspace, name));
const fixture = (name) => readFile(path.join(FIXTURES, name));

async function element(locator, timeout = 15_000) {
  const found = await app.driver.wait(until.elementLocated(locator), timeout);
  await app.driver.wait(until.elementIsVisible(found), timeout);
  return found;
}
const click = async (locator) => (await element(locator)).click();

async function openNote(title) {
  await click(By.xpath(`//*[@data-note][.//span[normalize-space()='${title}']]/button[1]`));
  return element(By.css("[aria-label='Note content']"));
}

async function typeAtEndAndSave(area, text) {
  await area.click();
  await app.driver.executeScript(
    "const a = arguments[0]; a.setSelectionRange(a.value.length, a.value.length);",
    area,
  );
  await area.sendKeys(text);
  await area.sendKeys(Key.chord(Key.CONTROL, "s"));
}

/** The text after the front matter's closing line, whatever its line ending. */
const bodyOf = (text) => text.replace(/^---(\r\n|\n|\r)[\s\S]*?(\r\n|\n|\r)---(\r\n|\n|\r)/, "");

for (const [name, ending] of [
  ["crlf.md", "\r\n"],
  ["cr-only.md", "\r"],
]) {
  test(`${name}: one typed character is saved with the note's own line endings`, async () => {
    const original = (await fixture(name)).toString("utf8");
    const area = await openNote(name.replace(/\.md$/, ""));
    await typeAtEndAndSave(area, "x");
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
  const area = await openNote("latin1");
  await element(By.xpath("//*[@role='status'][contains(., 'is not UTF-8 text')]"));
  assert.equal(await area.getAttribute("readonly"), "true");
  await typeAtEndAndSave(area, "x");
  await sleep(1500);
  assert.deepEqual(await onDisk("latin1.md"), await fixture("latin1.md"));
});

test("a file name that is not UTF-8 is listed readably, opens and saves to that file", async () => {
  const names = async () =>
    (await readdir(workspace, { encoding: "buffer" })).map((name) => name.toString("hex")).sort();
  const before = await names();
  const area = await openNote("caf\uFFFD");
  assert.equal(await area.getAttribute("value"), "Latin-1 name\n");
  assert.equal(await area.getAttribute("readonly"), null);
  assert.equal((await app.driver.findElements(By.xpath("//*[contains(., 'could not be read')]"))).length, 0);
  await typeAtEndAndSave(area, "x");
  const file = Buffer.concat([Buffer.from(`${workspace}/`), LATIN1_NAME]);
  const saved = await waitFor(
    async () => {
      const text = await readFile(file, "utf8");
      return text.endsWith("Latin-1 name\nx") ? text : null;
    },
    { timeout: 15_000, message: "the Latin-1 named file was not saved" },
  );
  assert.equal(bodyOf(saved), "Latin-1 name\nx");
  await element(By.xpath("//*[contains(., 'Written to caf\uFFFD.md.')]"));
  assert.equal(await readFile(path.join(workspace, LOOK_ALIKE), "utf8"), "look-alike\n");
  assert.deepEqual(await names(), before);
});
