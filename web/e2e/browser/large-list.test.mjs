// A workspace of 2,000 notes in Chromium: the notes list draws the rows around its view only,
// and the keys, the search and the open note's highlight reach every row all the same.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useBrowser } from "./harness.mjs";

const browser = useBrowser();
const FOLDER = "e2e/large-list";
const DEEPEST = "Deep/Deeper/Deepest";

function workspaceFiles() {
  const files = {};
  const add = (folder, prefix, count) => {
    for (let index = 0; index < count; index++) {
      const name = `${prefix} ${String(index).padStart(4, "0")}`;
      files[`${folder}${folder ? "/" : ""}${name}.md`] = `text of ${name}\n`;
    }
  };
  add("Big", "Big", 100);
  add(DEEPEST, "Deepest", 300);
  add("", "Root", 1600);
  return files;
}

test(
  "2,000 notes: far fewer rows drawn; End, Home, Left to a scrolled-away folder and a found note all work",
  { timeout: 300_000 },
  async () => {
    const tab = await browser.open("/", { folder: FOLDER });
    const { page } = tab;
    await tab.writeFiles(FOLDER, workspaceFiles());
    await page.getByRole("button", { name: "Choose folder" }).first().click();
    await page.getByRole("button", { name: /^All( notes)?\s*2000$/ }).waitFor({ timeout: 120_000 });
    await page.locator("[data-folder='Big'] [data-nav-item][aria-expanded='true']").waitFor();

    const drawnNotes = () => page.locator("[data-note]").count();
    const assertFewDrawn = async (when) => {
      const drawn = await drawnNotes();
      assert.ok(drawn > 0 && drawn < 120, `${drawn} of 2,000 note rows in the page ${when}`);
    };
    const focusedRow = () =>
      page.evaluate(() => {
        const item = document.activeElement?.closest("li");
        return (
          item?.getAttribute("data-folder") ??
          item?.querySelector("[data-note]")?.getAttribute("data-note") ??
          null
        );
      });
    await assertFewDrawn("once listed");

    // End: the last note of the whole list, which was not drawn; Home: the first row.
    await page.locator("[data-folder='Big'] [data-nav-item]").focus();
    await page.keyboard.press("End");
    await page.locator("li[aria-posinset='1600'][aria-setsize='1600'] [data-nav-item]:focus").waitFor();
    assert.match(await focusedRow(), /^Root \d{4}\.md$/);
    await assertFewDrawn("at the end of the list");
    await page.keyboard.press("Home");
    await page.locator("[data-folder='Big'] [data-nav-item]:focus").waitFor();
    await assertFewDrawn("back at the top");

    // Into the deepest folder by the keys, far down its notes, then Left back to its own row.
    await page.keyboard.press("ArrowLeft"); // closes Big
    await page.keyboard.press("ArrowDown"); // Deep, open on first visit
    assert.equal(await focusedRow(), "Deep");
    for (const key of ["ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight"])
      await page.keyboard.press(key); // into Deeper, open it, into Deepest, open it, onto its first note
    assert.match(await focusedRow(), /^Deep\/Deeper\/Deepest\/Deepest 0\d{3}\.md$/);
    for (let step = 0; step < 150; step++) await page.keyboard.press("ArrowDown");
    assert.match(await focusedRow(), /^Deep\/Deeper\/Deepest\//);
    assert.equal(
      await page.locator(`[data-folder='${DEEPEST}']`).count(),
      0,
      "the folder's row is still drawn",
    );
    await page.keyboard.press("ArrowLeft");
    await page.locator(`[data-folder='${DEEPEST}'] [data-nav-item]:focus`).waitFor();
    await assertFewDrawn("inside the deep folder");

    // A note found by the search opens highlighted, and stays so in the whole list.
    await page.getByRole("searchbox", { name: "Search notes" }).fill("Root 1234");
    await page.getByText("1 result", { exact: true }).waitFor();
    await page.locator("[data-note='Root 1234.md'] [data-nav-item]").click();
    await page.getByLabel("Note content").waitFor();
    await page.locator("[data-note='Root 1234.md'] [data-nav-item][aria-current='true']").waitFor();
    await page.getByRole("searchbox", { name: "Search notes" }).fill("");
    await page.locator("[data-note='Root 1234.md'] [data-nav-item][aria-current='true']").waitFor();
    await assertFewDrawn("with a note open far down the list");
    tab.assertNoConsoleErrors();
  },
);
