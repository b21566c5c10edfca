// Focus and keys in the real program: Ctrl+K and the header's "Search notes" reach the notes'
// search field from every other page however long the Notes page takes to draw, the first
// Escape closes an open menu before any toast, and "Back" from a note lands on its row.
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, test } from "node:test";
import { Key } from "selenium-webdriver";
import { by, chooseWorkspace, tempFolder, usePlumea, waitFor } from "./harness.mjs";

const app = usePlumea(async () => {
  const workspace = await tempFolder("focus-keys");
  await writeFile(path.join(workspace, "Alpha.md"), "---\ntags: [trees]\n---\nalpha words\n");
  await writeFile(path.join(workspace, "Beta.md"), "---\ntags: [trees]\n---\nbeta words\n");
  return {
    pick: workspace,
    prepare: async (started) => {
      await started.open("/");
      await chooseWorkspace(started);
      await started.find(by.note("Alpha"), { timeout: 60_000 });
    },
  };
});

const focused = () =>
  app.evaluate(() => {
    const active = document.activeElement;
    return {
      label: active?.getAttribute("aria-label") ?? null,
      tag: active?.tagName ?? null,
      text: active?.textContent?.trim() ?? "",
      value: active && "value" in active ? active.value : null,
      selected: active && "selectionStart" in active ? [active.selectionStart, active.selectionEnd] : null,
    };
  });

async function assertSearchTakesTyping(from, how) {
  await waitFor(
    async () => {
      const now = await focused();
      return now.tag === "INPUT" && now.label === "Search notes";
    },
    {
      message: `${how} from ${from} left the focus away from the search field: ${JSON.stringify(await focused())}`,
    },
  );
  await app.press("trees");
  assert.equal((await focused()).value, "trees", `${how} from ${from}`);
}

const PAGES = [
  ["/todos", by.xpath("//h1")],
  ["/calendar", by.xpath("//h1")],
  ["/vision-board", by.xpath("//h1")],
  ["/constellations", by.xpath("//h1")],
  ["/tags", by.xpath("//h1")],
];

describe("the notes' search field from another page", () => {
  for (const [route, drawn] of PAGES) {
    test(`Ctrl+K from ${route} puts the focus in the search field`, async () => {
      await app.open(route);
      await app.find(drawn, { timeout: 30_000 });
      await app.press(Key.chord(Key.CONTROL, "k"));
      await assertSearchTakesTyping(route, "Ctrl+K");
    });

    test(`the header's Search notes from ${route} puts the focus in the search field`, async () => {
      await app.open(route);
      await app.find(drawn, { timeout: 30_000 });
      await app.click(by.css('header button[aria-label="Search notes"]'));
      await assertSearchTakesTyping(route, "Search notes");
    });
  }

  test("Ctrl+K on the Notes page selects what the field holds", async () => {
    await app.open("/");
    await app.type(by.css('input[aria-label="Search notes"]'), "alp");
    await app.click(by.note("Alpha"));
    await app.press(Key.chord(Key.CONTROL, "k"));
    await waitFor(async () => JSON.stringify((await focused()).selected) === "[0,3]", {
      message: "the search text was not selected",
    });
  });
});

describe("keys and focus around menus, toasts and Back", () => {
  test("the first Escape closes the open File menu, not the toast", async () => {
    await app.open("/");
    await app.find(by.note("Alpha"), { timeout: 30_000 });
    // The item's text goes on with its shortcut.
    const saveAll = by.xpath("//*[@role='menuitem'][starts-with(normalize-space(), 'Save All')]");
    await app.openAndChoose(by.menu("File"), saveAll);
    await app.find(by.text("All changes saved"));
    await app.openUntil(by.menu("File"), saveAll);
    await app.press(Key.ESCAPE);
    await app.gone(saveAll);
    assert.ok(await app.present(by.text("All changes saved")), "the toast went with the first Escape");
  });

  test("Back from a note puts the focus on the note's row", async () => {
    await app.open("/constellations");
    await app.click(by.xpath("//nav//li[@data-nav-group]//button[.//span[normalize-space()='trees']]"), {
      timeout: 30_000,
    });
    const row = by.xpath("//nav//li[.//span[normalize-space()='Alpha']]/button");
    await app.click(row);
    await app.find(by.label("Note content"));
    await app.click(by.button("Back"));
    await waitFor(
      async () => {
        const now = await focused();
        return now.tag === "BUTTON" && now.text.startsWith("Alpha");
      },
      { message: "the focus did not land on the note's row" },
    );
  });
});
