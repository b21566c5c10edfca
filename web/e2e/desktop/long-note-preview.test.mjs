// A long note in the real program's preview: only the pieces near the screen are drawn, an
// in-note link reaches a heading that is not drawn, and typing in Split reaches the preview.
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { by, chooseWorkspace, tempFolder, usePlumea, waitFor } from "./harness.mjs";

const SECTIONS = 2_000;

function longNote() {
  const parts = ["Jump to [the last section](#the-last-section).", ""];
  for (let i = 0; i < SECTIONS; i++) parts.push(`## Section ${i}`, "", `Words of section ${i}, with *some* markup.`, "");
  parts.push("## The last section", "", "The end.");
  return parts.join("\n");
}

const app = usePlumea(async () => {
  const workspace = await tempFolder("long-note-preview");
  await writeFile(path.join(workspace, "Long.md"), longNote());
  return {
    pick: workspace,
    prepare: async (started) => {
      await started.open("/");
      await chooseWorkspace(started);
    },
  };
});

const editor = by.label("Note content");

async function openInMode(mode) {
  // The note may still be open from the test before, in whichever mode that left it.
  await app.click(by.note("Long"), { timeout: 15_000 });
  await app.click(by.xpath(`//*[@aria-label='Editor mode']//button[normalize-space()='${mode}']`), {
    timeout: 15_000,
  });
  if (mode !== "Preview") await app.find(editor, { timeout: 15_000 });
  await app.find(by.css(".markdown-content h2"), { timeout: 30_000 });
}

const drawnHeadings = () =>
  app.driver.executeScript(`return document.querySelectorAll(".markdown-content h2").length`);

test("a long note's preview draws the pieces near the screen, and a link reaches a heading not drawn", async () => {
  await openInMode("Preview");
  const drawn = await drawnHeadings();
  assert.ok(drawn > 0 && drawn < SECTIONS / 4, `${drawn} of ${SECTIONS + 1} headings drawn`);
  assert.equal(
    await app.driver.executeScript(`return document.getElementById("user-content-the-last-section")`),
    null,
  );

  await app.click(by.xpath("//div[contains(@class,'markdown-content')]//a[normalize-space()='the last section']"));
  const inView = await waitFor(
    () =>
      app.driver.executeScript(`
        const heading = document.getElementById("user-content-the-last-section");
        if (!heading) return false;
        const box = heading.getBoundingClientRect();
        return box.top >= 0 && box.top < window.innerHeight;`),
    { timeout: 30_000, message: "the linked heading never came into view" },
  );
  assert.equal(inView, true);
});

test("typing in Split reaches the preview", async () => {
  await openInMode("Split");
  // The preview keeps where the test before left it (at the note's end): back to its top.
  await app.driver.executeScript(`document.querySelector(".markdown-content").parentElement.scrollTop = 0;`);
  await app.find(by.text("Section 0", "h2"), { timeout: 30_000 });
  await app.driver.executeScript(`
    const area = document.querySelector("textarea[aria-label='Note content']");
    area.focus();
    area.setSelectionRange(0, 0);`);
  await app.driver.actions().sendKeys("# Typed title", Key.ENTER, Key.ENTER).perform();
  await app.find(by.text("Typed title", "h1"), { timeout: 30_000 });
});

test("switching between Edit, Split and Preview keeps the panes' box in one display", async () => {
  await openInMode("Split");
  // A box whose display changes has every box inside built again: the text field's too, and
  // that lays out its whole text anew.
  const displays = [];
  for (const mode of ["Edit", "Split", "Preview", "Split"]) {
    await app.click(by.xpath(`//*[@aria-label='Editor mode']//button[normalize-space()='${mode}']`));
    await app.find(mode === "Preview" ? by.css(".markdown-content h2") : editor, { timeout: 15_000 });
    displays.push(
      await app.driver.executeScript(`
        const pane = document.querySelector("[data-editor-panes]");
        return pane ? getComputedStyle(pane).display : null;`),
    );
  }
  assert.equal(new Set(displays).size, 1, `the panes' box was ${displays.join(", ")}`);
  assert.ok(displays[0] !== null);
});
