// The notes main road in the real program: pick a folder, edit and save (by hand and by
// autosave), meet outside edits with both answers, rename, move and delete a note, and
// create, rename, move and delete folders, every step checked on disk.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { startPlumea, waitFor } from "./harness.mjs";

let workspace;
let app;

before(
  async () => {
    workspace = await mkdtemp(path.join(os.tmpdir(), "plumea-notes-"));
    await writeFile(path.join(workspace, "Plan.md"), "first line\n");
    await mkdir(path.join(workspace, "Projects"));
    await writeFile(path.join(workspace, "Projects", "Old.md"), "old\n");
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
const exists = (...parts) =>
  stat(inWorkspace(...parts)).then(
    () => true,
    () => false,
  );
/** A note file's text below its front matter. */
const body = (text) => text?.replace(/^---\n[\s\S]*?\n---\n/, "");
const literal = (text) =>
  text.includes("'") ? `concat('${text.split("'").join("', \"'\", '")}')` : `'${text}'`;

async function element(locator, timeout = 10_000) {
  const found = await app.driver.wait(until.elementLocated(locator), timeout);
  await app.driver.wait(until.elementIsVisible(found), timeout);
  return found;
}
const labelled = (label) => By.css(`[aria-label=${JSON.stringify(label)}]`);
const button = (text) => By.xpath(`//button[normalize-space()=${literal(text)}]`);
const menuItem = (text) => By.xpath(`//*[@role='menuitem'][normalize-space()=${literal(text)}]`);
const option = (text) => By.xpath(`//*[@role='option'][normalize-space()=${literal(text)}]`);
const dialog = (title) =>
  By.xpath(`//*[@role='dialog' or @role='alertdialog'][.//h2[normalize-space()=${literal(title)}]]`);
const click = async (locator) => (await element(locator)).click();

async function fileBecomes(check, message, ...parts) {
  try {
    return await waitFor(async () => check(await read(...parts)), { timeout: 15_000, message });
  } catch (error) {
    error.message += `\n--- ${parts.join("/")} holds ---\n${await read(...parts)}`;
    throw error;
  }
}

/** Waits until no dialog is open any more (a closed dialog leaves its overlay for a moment). */
function dialogsGone() {
  return waitFor(
    () =>
      app.evaluate(
        () =>
          !document.querySelector(
            "[role=dialog], [role=alertdialog], [data-state=open][data-slot=dialog-overlay]",
          ),
      ),
    {
      message: "a dialog stayed open",
    },
  );
}

async function editor() {
  return element(labelled("Note content"));
}

async function openNote(title) {
  await click(By.xpath(`//*[@data-note][.//span[normalize-space()=${literal(title)}]]/button[1]`));
  return editor();
}

async function typeAtEnd(area, text) {
  await area.click();
  await app.driver.executeScript(
    "const a = arguments[0]; a.setSelectionRange(a.value.length, a.value.length);",
    area,
  );
  await area.sendKeys(text);
}

/** Replaces an input's text as typing would. */
async function retype(input, text) {
  await input.clear();
  await input.sendKeys(text);
}

async function saveWithShortcut(area) {
  await area.sendKeys(Key.chord(Key.CONTROL, "s"));
}

async function workspaceName() {
  return path.basename(workspace);
}

test("notes: pick, edit, save, autosave, conflicts, rename, move, delete", async () => {
  await app.open("/");
  await click(By.xpath("//*[@role='menubar']//*[normalize-space()='File']"));
  await click(menuItem("Choose Workspace..."));
  await app.driver.findElement(By.css("body")).sendKeys(Key.ESCAPE);

  // Save with Ctrl+S.
  let area = await openNote("Plan");
  assert.equal(await area.getAttribute("value"), "first line\n");
  await typeAtEnd(area, "second line");
  await saveWithShortcut(area);
  await fileBecomes(
    (text) => body(text) === "first line\nsecond line",
    "Ctrl+S did not write the note",
    "Plan.md",
  );

  // Autosave after the pause, once the setting is on (it is read at start).
  await app.evaluate(() =>
    localStorage.setItem("plumea-editor-settings", JSON.stringify({ autoSave: true })),
  );
  await app.open("/");
  area = await openNote("Plan");
  await typeAtEnd(area, " third line");
  await fileBecomes(
    (text) => body(text)?.endsWith("third line"),
    "autosave did not write the note",
    "Plan.md",
  );

  // An outside edit meets the conflict dialog; Keep my version backs the disk version up first.
  await writeFile(inWorkspace("Plan.md"), "changed outside\n");
  await typeAtEnd(area, " mine");
  await saveWithShortcut(area);
  const conflict = await element(dialog("This note changed outside Plumea"));
  assert.equal(await read("Plan.md"), "changed outside\n");
  await conflict.findElement(button("Keep my version")).click();
  await fileBecomes(
    (text) => body(text)?.endsWith("third line mine"),
    "Keep my version did not write",
    "Plan.md",
  );
  assert.equal(await read(".plumea", "backups", "Plan.md.bak"), "changed outside\n");

  // Use the file on disk takes the outside version into the editor and writes nothing.
  await writeFile(inWorkspace("Plan.md"), "outside again, longer\n");
  await typeAtEnd(area, "!");
  await saveWithShortcut(area);
  await (
    await element(dialog("This note changed outside Plumea"))
  )
    .findElement(button("Use the file on disk"))
    .click();
  await waitFor(async () => (await (await editor()).getAttribute("value")) === "outside again, longer\n", {
    message: "the editor did not take the disk version",
  });
  assert.equal(await read("Plan.md"), "outside again, longer\n");

  // Rename with characters a file name cannot hold.
  await click(labelled("Actions for Plan"));
  await click(menuItem("Rename"));
  const rename = await element(dialog("Rename note"));
  const title = await rename.findElement(By.css("input"));
  await retype(title, "a/b: c?");
  await rename.findElement(
    By.xpath(
      ".//*[normalize-space()='Some characters cannot be used in a file name, so they were removed.']",
    ),
  );
  await rename.findElement(button("Rename note")).click();
  // The new file is written first and the old one removed after it.
  await waitFor(async () => (await exists("a b c.md")) && !(await exists("Plan.md")), {
    message: "the note was not renamed to a b c.md",
  });
  await dialogsGone();

  // Move into a folder (until the next load the list shows the title as typed).
  await click(labelled("Actions for a/b: c?"));
  await click(menuItem("Move to..."));
  const move = await element(dialog("Move note"));
  await move.findElement(labelled("Destination folder")).click();
  await click(option(`${await workspaceName()}/Projects`));
  await move.findElement(button("Move note")).click();
  await waitFor(async () => (await exists("Projects", "a b c.md")) && !(await exists("a b c.md")), {
    message: "the note was not moved into Projects",
  });

  // Delete it.
  await dialogsGone();
  await click(labelled("Actions for a/b: c?"));
  await click(menuItem("Delete"));
  await (await element(dialog("Delete this note?"))).findElement(button("Delete note")).click();
  await waitFor(async () => !(await exists("Projects", "a b c.md")), { message: "the note was not deleted" });
});

test("folders: create, rename, move and delete with the preview counts", async () => {
  await app.open("/");
  await click(labelled("New folder in the workspace root"));
  let form = await element(dialog("New folder"));
  await form.findElement(By.css("input")).sendKeys("Ideas");
  await form.findElement(button("Create folder")).click();
  await waitFor(() => exists("Ideas"), { message: "the folder was not created" });
  await dialogsGone();

  await click(labelled("Folder actions for Ideas"));
  await click(menuItem("Rename"));
  form = await element(dialog("Rename"));
  await retype(await form.findElement(By.css("input")), "Ideas 2");
  await form.findElement(button("Rename")).click();
  await waitFor(() => exists("Ideas 2"), { message: "the folder was not renamed" });
  await dialogsGone();

  await click(labelled("Folder actions for Ideas 2"));
  await click(menuItem("Move to..."));
  form = await element(dialog("Move folder"));
  await form.findElement(labelled("Destination")).click();
  await click(option(`${await workspaceName()}/Projects`));
  await form.findElement(button("Move folder")).click();
  await waitFor(() => exists("Projects", "Ideas 2"), { message: "the folder was not moved" });
  await dialogsGone();

  await click(labelled("Folder actions for Projects"));
  await click(menuItem("Delete"));
  form = await element(dialog("Delete folder"));
  const preview = await form.findElement(By.css("[data-testid=deletion-preview]"));
  await waitFor(async () => (await preview.getText()) === "Contains 1 file and 1 folder.", {
    message: "the deletion preview did not count one file and one folder",
  });
  await form.findElement(button("Delete folder")).click();
  await waitFor(async () => !(await exists("Projects")), { message: "the folder was not deleted" });
  assert.equal(await exists("Ideas 2"), false);
});
