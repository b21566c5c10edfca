// The notes main path in an ordinary browser: pick a folder, open a note, edit and save it,
// create one, meet an outside edit (both choices, with the files read back), rename one.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useBrowser } from "./harness.mjs";

const browser = useBrowser();
const FOLDER = "e2e/notes";

async function openWorkspace(files) {
  const tab = await browser.open("/", { folder: FOLDER });
  await tab.writeFiles(FOLDER, files);
  await tab.page.getByRole("button", { name: "Choose folder" }).first().click();
  return tab;
}

/** The file's body below its front matter. */
const body = (text) => text?.replace(/^---\n[\s\S]*?\n---\n/, "");

/** One file of the folder, or undefined when it is not there. */
const fileOf = async (tab, path) => (await tab.readFiles(FOLDER))[path];

async function waitForFile(tab, path, predicate) {
  for (;;) {
    const text = await fileOf(tab, path);
    if (predicate(text)) return text;
    await tab.page.waitForTimeout(100);
  }
}

async function openNote(tab, title) {
  await tab.page.locator("[data-note]").filter({ hasText: title }).getByRole("button").first().click();
  await tab.page.getByLabel("Note content").waitFor();
}

test("edit, save with Ctrl+S, create, meet a conflict and rename in Chromium", async () => {
  const tab = await openWorkspace({ "Plan.md": "first line\n" });
  const { page } = tab;
  await openNote(tab, "Plan");
  const content = page.getByLabel("Note content");
  assert.equal(await content.inputValue(), "first line\n");

  await content.fill("first line\nsecond line\n");
  await page.locator("[data-save-status=unsaved]").waitFor();
  await content.press("Control+s");
  await page.locator("[data-save-status=saved]").waitFor();
  assert.equal(body(await fileOf(tab, "Plan.md")), "first line\nsecond line\n");

  // A new note in the root.
  await page.getByRole("button", { name: "New note in the workspace root" }).click();
  await page.getByLabel("Note title").fill("Fresh idea");
  await page.getByLabel("Note content").fill("brand new");
  await page.getByLabel("Note content").press("Control+s");
  await waitForFile(tab, "Fresh idea.md", (text) => body(text) === "brand new");
  await page.locator("[data-note='Fresh idea.md'][class*=bg-accent]").waitFor();

  // An outside edit, then Keep my version: the disk version goes to the backups first.
  await openNote(tab, "Plan");
  await tab.writeFiles(FOLDER, { "Plan.md": "edited elsewhere\n" });
  await content.fill("mine wins\n");
  await content.press("Control+s");
  const dialog = page.getByRole("dialog", { name: "This note changed outside Plumea" });
  await dialog.waitFor();
  assert.equal(await fileOf(tab, "Plan.md"), "edited elsewhere\n");
  await dialog.getByRole("button", { name: "Keep my version" }).click();
  await waitForFile(tab, "Plan.md", (text) => body(text) === "mine wins\n");
  assert.equal(await fileOf(tab, ".plumea/backups/Plan.md.bak"), "edited elsewhere\n");

  // Another outside edit, then Use the file on disk: the editor takes the disk version.
  await tab.writeFiles(FOLDER, { "Plan.md": "theirs this time\n" });
  await content.fill("mine again\n");
  await content.press("Control+s");
  await dialog.waitFor();
  await dialog.getByRole("button", { name: "Use the file on disk" }).click();
  await page.waitForFunction(
    () => document.querySelector("textarea[aria-label='Note content']")?.value === "theirs this time\n",
  );
  assert.equal(await fileOf(tab, "Plan.md"), "theirs this time\n");

  // Rename with characters a file name cannot hold.
  await page.getByRole("button", { name: "Actions for Fresh idea" }).click();
  await page.getByRole("menuitem", { name: "Rename" }).click();
  const rename = page.getByRole("dialog", { name: "Rename note" });
  await rename.getByLabel("Title").fill("a/b: c?");
  await rename.getByText("Some characters cannot be used in a file name, so they were removed.").waitFor();
  await rename.getByRole("button", { name: "Rename note" }).click();
  await waitForFile(tab, "a b c.md", (text) => body(text) === "brand new");
  assert.equal(await fileOf(tab, "Fresh idea.md"), undefined);

  tab.assertNoConsoleErrors();
});
