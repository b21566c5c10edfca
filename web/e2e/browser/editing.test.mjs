// Editing comfort in an ordinary browser: the note's text stays readable under the find
// bar's marks, toolbar changes are undone with the field's own undo, and the keyboard
// reaches the editor, the notes list and the folder tree.
import assert from "node:assert/strict";
import { test } from "node:test";
import { findTextContrast } from "../shared/readability.mjs";
import { useBrowser } from "./harness.mjs";

const browser = useBrowser();
const FOLDER = "e2e/editing";

function storeTheme(mode) {
  localStorage.setItem(
    "plumea-theme-settings",
    JSON.stringify({ mode, accentColor: "pink", animations: false, fontSize: "medium", fontFamily: "inter" }),
  );
}

async function openWorkspace(files, options = {}) {
  const tab = await browser.open("/", { folder: FOLDER, ...options });
  await tab.writeFiles(FOLDER, files);
  await tab.page.getByRole("button", { name: "Choose folder" }).first().click();
  await tab.page.locator("[data-note]").first().waitFor();
  return tab;
}

async function openNote(tab, title) {
  await tab.page.locator("[data-note]").filter({ hasText: title }).getByRole("button").first().click();
  await tab.page.getByLabel("Note content").waitFor();
}

for (const mode of ["midnight", "light"]) {
  test(`the note's text stays readable under the find bar's marks (${mode})`, async () => {
    const tab = await openWorkspace(
      { "Plan.md": "alpha beta gamma\nbeta again and beta\n" },
      { init: [storeTheme, mode] },
    );
    const { page } = tab;
    await openNote(tab, "Plan");
    await page.getByLabel("Note content").press("Control+f");
    await page.getByLabel("Find text").fill("beta");
    await page.getByText("1 of 3").first().waitFor();

    const seen = await (await page.waitForFunction(findTextContrast)).jsonValue();
    assert.equal(seen.marks.length, 3);
    // 4.5 is the usual floor for body text.
    assert.ok(seen.text >= 4.5, `the text around the matches has a contrast of ${seen.text}`);
    for (const [index, value] of seen.marks.entries()) {
      assert.ok(value >= 4.5, `match ${index + 1} has a contrast of ${value}`);
    }
    assert.equal(seen.fieldTextAlpha, 0, "the field's own text is drawn over the marked copy");

    await page.getByRole("button", { name: "Close find and replace" }).click();
    assert.equal(await page.evaluate(findTextContrast), null);
    tab.assertNoConsoleErrors();
  });
}

/** Selects `text` (its first occurrence) in the note's text area. */
function selectInEditor(page, text) {
  return page.getByLabel("Note content").evaluate((area, wanted) => {
    const start = area.value.indexOf(wanted);
    area.focus();
    area.setSelectionRange(start, start + wanted.length);
  }, text);
}

const editorText = (page) => page.getByLabel("Note content").inputValue();

async function waitForText(page, expected) {
  await page
    .waitForFunction(
      (wanted) => document.querySelector("textarea[aria-label='Note content']")?.value === wanted,
      expected,
      { timeout: 10_000 },
    )
    .catch(async () => assert.equal(await editorText(page), expected));
}

test("toolbar changes and replacements are undone with the field's own undo", async () => {
  const tab = await openWorkspace({ "Plan.md": "make it bold\nsecond line\n" });
  const { page } = tab;
  await openNote(tab, "Plan");
  const area = page.getByLabel("Note content");

  // Bold, then Ctrl+Z, then Ctrl+Shift+Z.
  await selectInEditor(page, "bold");
  await page.getByRole("button", { name: "Bold", exact: true }).click();
  await waitForText(page, "make it **bold**\nsecond line\n");
  await area.press("Control+z");
  await waitForText(page, "make it bold\nsecond line\n");
  await area.press("Control+Shift+z");
  await waitForText(page, "make it **bold**\nsecond line\n");
  await area.press("Control+z");
  await waitForText(page, "make it bold\nsecond line\n");

  // A heading from the style menu, undone from the Edit menu.
  await selectInEditor(page, "second");
  await page.getByRole("button", { name: "Block style" }).click();
  await page.getByRole("menuitem", { name: "Heading 1" }).click();
  await waitForText(page, "make it bold\n# second line\n");
  await page.getByRole("menubar").getByRole("menuitem", { name: "Edit" }).click();
  await page.getByRole("menuitem", { name: /^Undo/ }).click();
  await page.keyboard.press("Escape");
  await waitForText(page, "make it bold\nsecond line\n");

  // A link through its prompt, and a bulleted list.
  await selectInEditor(page, "make");
  await page.getByRole("button", { name: "Insert link" }).click();
  await page.getByRole("dialog").getByRole("textbox").fill("https://example.org");
  await page.getByRole("dialog").getByRole("button", { name: "OK" }).click();
  await waitForText(page, "[make](https://example.org) it bold\nsecond line\n");
  await selectInEditor(page, "second");
  await page.getByRole("button", { name: "Block style" }).click();
  await page.getByRole("menuitem", { name: "Bulleted list" }).click();
  await waitForText(page, "[make](https://example.org) it bold\n- second line\n");
  await area.press("Control+z");
  await waitForText(page, "[make](https://example.org) it bold\nsecond line\n");
  await area.press("Control+z");
  await waitForText(page, "make it bold\nsecond line\n");

  // Replace all from the find bar, undone in the field.
  await area.press("Control+h");
  await page.getByLabel("Find text").fill("line");
  await page.getByLabel("Replace with").fill("row");
  await page.getByRole("button", { name: "Replace all" }).click();
  await waitForText(page, "make it bold\nsecond row\n");
  await area.press("Control+z");
  await waitForText(page, "make it bold\nsecond line\n");

  // The editor's own state followed every undo: a save writes what the field shows.
  await area.press("Control+s");
  await page.locator("[data-save-status=saved]").waitFor();
  const saved = (await tab.readFiles(FOLDER))["Plan.md"];
  assert.equal(saved.replace(/^---\n[\s\S]*?\n---\n/, ""), "make it bold\nsecond line\n");
  tab.assertNoConsoleErrors();
});

test("from the top, the keyboard reaches the editor in a few presses with 300 notes", async () => {
  const files = { "Folder/Inner.md": "inner\n" };
  for (let index = 0; index < 300; index++)
    files[`Note ${String(index).padStart(3, "0")}.md`] = `text ${index}\n`;
  const tab = await browser.open("/", { folder: FOLDER });
  const { page } = tab;
  await tab.writeFiles(FOLDER, files);
  const focused = () =>
    page.evaluate(() => {
      const element = document.activeElement;
      return element?.getAttribute("aria-label") || element?.textContent?.trim() || element?.tagName;
    });

  // The skip link is the first stop of a freshly loaded page.
  await page.keyboard.press("Tab");
  assert.equal(await focused(), "Skip to editor");
  await page.getByRole("button", { name: "Choose folder" }).first().click();
  // The whole listing is in: the list counts all 301 notes, and its last one is reached from the keyboard.
  await page.getByRole("button", { name: /^All( notes)?\s*301$/ }).waitFor();
  await page.locator("[data-folder='Folder'] [data-nav-item]").focus();
  await page.keyboard.press("End");
  await page
    .locator("li[aria-posinset='300'][aria-setsize='300'] [data-note] [data-nav-item]:focus")
    .waitFor();
  await page.keyboard.press("Enter");
  await page.getByLabel("Note content").waitFor();

  await page.getByRole("link", { name: "Skip to editor" }).focus();
  await page.keyboard.press("Enter");
  assert.equal(await focused(), "Note content");

  // Without the link, every Tab counted: the list is one stop, so the header, the list's tools
  // and the editor's own controls are all there is on the way.
  await page.getByRole("link", { name: "Skip to editor" }).focus();
  let presses = 0;
  while ((await focused()) !== "Note content" && presses < 200) {
    await page.keyboard.press("Tab");
    presses++;
  }
  assert.ok(presses <= 50, `${presses} Tab presses to reach the note's text`);

  // "New Note" from the File menu puts the cursor in the title.
  await page.getByRole("menubar").getByRole("menuitem", { name: "File" }).click();
  await page.getByRole("menuitem", { name: "New Note" }).click();
  await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Note title");
  await page.keyboard.type("Typed at once");
  assert.equal(await page.getByLabel("Note title").inputValue(), "Typed at once");
  tab.assertNoConsoleErrors();
});
