// Notes flows that must never lose or misplace text, in the real program: the outside version
// that "Keep my version" overrides is kept through later saves, a title made of dots and
// slashes still saves as a listed note, and leaving the folder writes the open note's unsaved
// edits into it first and lists nothing of it afterwards.
import assert from "node:assert/strict";
import { mkdtemp, readdir, readFile, realpath, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { by, openWithNotesLoaded, startPlumea, waitFor } from "./harness.mjs";

let workspace;
let app;

before(
  async () => {
    workspace = await realpath(await mkdtemp(path.join(os.tmpdir(), "plumea-notes-flows-")));
    await writeFile(path.join(workspace, "Plan.md"), "first line\n");
    app = await startPlumea({ pick: workspace });
  },
  { timeout: 90_000 },
);

after(async () => {
  await app?.close();
  await rm(workspace, { recursive: true, force: true });
});

const inWorkspace = (...parts) => path.join(workspace, ...parts);
const read = (...parts) => readFile(inWorkspace(...parts), "utf8").catch(() => undefined);
const body = (text) => text?.replace(/^---\n[\s\S]*?\n---\n/, "");
const literal = (text) => `'${text}'`;
const labelled = (label) => By.css(`[aria-label=${JSON.stringify(label)}]`);
const button = (text) => By.xpath(`//button[normalize-space()=${literal(text)}]`);
const dialog = (title) =>
  By.xpath(`//*[@role='dialog' or @role='alertdialog'][.//h2[normalize-space()=${literal(title)}]]`);
const noteRow = (title) => By.xpath(`//*[@data-note][.//span[normalize-space()=${literal(title)}]]`);

async function element(locator, timeout = 15_000) {
  const found = await app.driver.wait(until.elementLocated(locator), timeout);
  await app.driver.wait(until.elementIsVisible(found), timeout);
  return found;
}
const click = async (locator) => (await element(locator)).click();

async function fileMenu(item) {
  await app.click(by.menu("File"));
  await app.click(by.menuItem(item));
  await app.press(Key.ESCAPE);
}

async function openNote(title) {
  await click(By.xpath(`//*[@data-note][.//span[normalize-space()=${literal(title)}]]/button[1]`));
  return element(labelled("Note content"));
}

/** Types at the end of the editor's text, finding the editor afresh (it may have been drawn again). */
async function typeAtEnd(text) {
  const area = await element(labelled("Note content"));
  await area.click();
  await app.driver.executeScript(
    "const a = arguments[0]; a.setSelectionRange(a.value.length, a.value.length);",
    area,
  );
  await area.sendKeys(text);
}

const saveShortcut = async () =>
  (await element(labelled("Note content"))).sendKeys(Key.chord(Key.CONTROL, "s"));

function fileBecomes(check, message, ...parts) {
  return waitFor(async () => check(await read(...parts)), { timeout: 15_000, message });
}

async function keptVersions() {
  const names = await readdir(inWorkspace(".plumea", "backups")).catch(() => []);
  return names.filter((name) => name.startsWith("Plan.md.") && name.endsWith(".kept"));
}

test("the outside version Keep my version overrides survives two more saves", async () => {
  await app.open("/");
  await fileMenu("Choose Workspace...");
  await openWithNotesLoaded(app, "/");
  await openNote("Plan");

  await writeFile(inWorkspace("Plan.md"), "changed outside\n");
  await typeAtEnd("mine");
  await saveShortcut();
  await (await element(dialog("This note changed outside Plumea"))).findElement(button("Keep my version")).click();
  await fileBecomes((text) => body(text) === "first line\nmine", "Keep my version did not write", "Plan.md");

  for (const more of [" again", " and again"]) {
    await typeAtEnd(more);
    await saveShortcut();
    await fileBecomes((text) => body(text)?.endsWith(more), `the save of "${more}" did not land`, "Plan.md");
  }
  // The ordinary backup moved on with the saves; the kept version did not.
  assert.notEqual(await read(".plumea", "backups", "Plan.md.bak"), "changed outside\n");
  const kept = await keptVersions();
  assert.equal(kept.length, 1, kept.join(", "));
  assert.equal(await read(".plumea", "backups", kept[0]), "changed outside\n");
});

test("a title of dots and slashes saves as a note that stays listed", async () => {
  const title = await element(labelled("Note title"));
  await title.clear();
  await title.sendKeys("../../escape.md");
  await saveShortcut();
  await fileBecomes((text) => body(text)?.endsWith("and again"), "the renamed note was not written", "escape.md").catch(
    async (error) => {
      error.message += `\nthe folder holds: ${(await readdir(workspace)).join(", ")}`;
      throw error;
    },
  );
  const names = await readdir(workspace);
  assert.ok(!names.some((name) => name.startsWith(".") && name !== ".plumea"), names.join(", "));
  assert.ok(!names.includes("escape.md.md"), names.join(", "));
  // After a new load the note is still listed.
  await openWithNotesLoaded(app, "/");
  await element(noteRow("escape"));
});

test("Disconnect Folder writes the open note's unsaved edits first and lists nothing of the folder", async () => {
  await openNote("escape");
  await typeAtEnd(" unsaved tail");
  await fileMenu("Disconnect Folder");
  await fileBecomes(
    (text) => body(text)?.endsWith("and again unsaved tail"),
    "the unsaved edits were not written before the folder changed",
    "escape.md",
  );
  await element(noteRow("Welcome to Plumea"));
  await element(labelled("Storage: App storage"));
  assert.equal((await app.driver.findElements(noteRow("escape"))).length, 0);
  assert.equal(await app.evaluate(() => localStorage.getItem("plumea-workspace-path")), null);
});
