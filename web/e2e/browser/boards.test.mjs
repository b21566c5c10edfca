// Vision boards and the constellation map in an ordinary browser: a text card added, dragged
// with the mouse and found in the folder's board file; the map drawn from the folder's notes.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useBrowser } from "./harness.mjs";

const browser = useBrowser();
const FOLDER = "e2e/boards";

async function savedBoards(tab) {
  const files = await tab.readFiles(FOLDER);
  return JSON.parse(files[".plumea/vision-boards.json"] ?? "[]");
}

async function waitForBoards(tab, predicate) {
  for (;;) {
    const boards = await savedBoards(tab);
    if (predicate(boards)) return boards;
    await tab.page.waitForTimeout(100);
  }
}

test("a text card is added, dragged and saved; the constellation map shows the notes", async () => {
  const tab = await browser.open("/", { folder: FOLDER });
  const { page } = tab;
  await tab.writeFiles(FOLDER, {
    "apples.md": "apple orchard harvest",
    "Garden/pears.md": "apple pear harvest",
    "other.md": "quantum physics",
  });
  await page.getByRole("button", { name: "Choose folder" }).first().click();
  await page.locator("[data-note]").first().waitFor();

  await page
    .getByRole("navigation", { name: "Sections" })
    .getByRole("link", { name: "Vision Board" })
    .click();
  await page.getByRole("heading", { name: "Vision Board" }).waitFor();
  await page.getByRole("button", { name: "My Vision Board", pressed: true }).waitFor();
  await page.getByRole("button", { name: "Add Text" }).click();
  await page.getByPlaceholder("Enter your text...").fill("Plant an orchard");
  await page.getByRole("button", { name: "Add", exact: true }).click();

  const card = page.locator("[data-board-item]").filter({ hasText: "Plant an orchard" });
  const box = await card.boundingBox();
  const start = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + 75, start.y + 40, { steps: 4 });
  await page.mouse.move(start.x + 150, start.y + 80, { steps: 4 });
  await page.mouse.up();

  const boards = await waitForBoards(tab, (list) => list[0]?.items?.[0]?.position?.x === 250);
  assert.deepEqual(boards[0].items[0].position, { x: 250, y: 180 });
  assert.equal(boards[0].items[0].content, "Plant an orchard");

  await page
    .getByRole("navigation", { name: "Sections" })
    .getByRole("link", { name: "Constellations" })
    .click();
  await page.getByRole("heading", { name: "Constellation View" }).waitFor();
  await page.getByRole("img", { name: "Map of notes and tags" }).waitFor();
  await page.getByLabel("Threshold").fill("0.1");
  await page.getByText("2 content connections found").waitFor();
  tab.assertNoConsoleErrors();
});

test("a picture that cannot load is replaced by the page's own substitute, with no network", async () => {
  const tab = await browser.open("/", { folder: "e2e/broken-image" });
  const { page } = tab;
  await page.getByRole("button", { name: "Choose folder" }).first().click();
  await page.locator("[data-note]").first().waitFor();
  await page
    .getByRole("navigation", { name: "Sections" })
    .getByRole("link", { name: "Vision Board" })
    .click();
  await page.getByRole("button", { name: "Add Image" }).click();
  // Nothing listens on the discard port: the picture fails at once.
  await page.getByPlaceholder("Enter image URL...").fill("http://127.0.0.1:9/gone.png");
  await page.getByRole("button", { name: "Add", exact: true }).click();

  const picture = page.locator("[data-board-item] img");
  await page.waitForFunction(
    () => {
      const img = document.querySelector("[data-board-item] img");
      return img?.complete && img.naturalWidth > 0;
    },
    null,
    { timeout: 15_000 },
  );
  const shown = await picture.evaluate((img) => ({
    src: img.currentSrc,
    width: img.naturalWidth,
    height: img.naturalHeight,
  }));
  assert.equal(new URL(shown.src).origin, new URL(page.url()).origin);
  assert.deepEqual([shown.width, shown.height], [200, 150]);
  assert.deepEqual(
    tab.outsideRequests.filter((url) => !url.includes("fonts.googleapis.com")),
    [],
  );
});
