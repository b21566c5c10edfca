// Content nested far deeper than a renderer can walk, in a note's preview and in a reply kept in
// ai-conversations.json: each draws (flattened or as text) inside its own box, the window keeps
// its frame, the typed unsaved text stays in the editor, and the composer takes keys.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, test } from "node:test";
import { Key } from "selenium-webdriver";
import { by, chooseWorkspace, tempFolder, usePlumea, waitFor } from "./harness.mjs";

const LEVELS = 10_000;
const NOTES = {
  "Deep lists": `${"<ul><li>".repeat(LEVELS)}deep${"</li></ul>".repeat(LEVELS)}\n\nThe words after.\n`,
  "Deep quotes": `${">".repeat(LEVELS)} deep\n\n${"- ".repeat(LEVELS)}deeper\n\nThe words after.\n`,
};
const REPLY = `${"<ul><li>".repeat(LEVELS)}deep reply${"</li></ul>".repeat(LEVELS)}\n\nThe reply's last words.`;

const app = usePlumea(async () => {
  const workspace = await tempFolder("hostile-content");
  for (const [title, text] of Object.entries(NOTES))
    await writeFile(path.join(workspace, `${title}.md`), text);
  await mkdir(path.join(workspace, ".plumea"), { recursive: true });
  const messages = [
    { id: "u1", role: "user", content: "Show me something deep", createdAt: 1 },
    { id: "a1", role: "assistant", content: REPLY, createdAt: 2 },
  ];
  await writeFile(
    path.join(workspace, ".plumea", "ai-conversations.json"),
    JSON.stringify({ version: 1, conversations: { "section:notes": { updatedAt: 2, messages } } }),
  );
  return {
    pick: workspace,
    // A stand-in address: the composer is ready once a key is saved, and nothing is asked here.
    env: { PLUMEA_OPENAI_BASE_URL: "http://127.0.0.1:9" },
    prepare: async (started) => {
      await started.open("/");
      assert.equal((await started.invoke("openai_save_key", { key: "sk-test-hostile-0123456789" })).ok, true);
      await started.evaluate(() => localStorage.setItem("plumea-ai-panel-open", "true"));
      await chooseWorkspace(started);
      await started.open("/");
      await started.find(by.note("Deep lists"), { timeout: 60_000 });
    },
  };
});

const mode = (name) => [by.css('[role="group"][aria-label="Editor mode"]'), by.button(name)];
const bodyText = () => app.evaluate(() => document.body.innerText);
const assertFrameStays = async () => {
  const text = await bodyText();
  assert.doesNotMatch(text, /Unexpected Application Error|could not be shown/);
  assert.ok(await app.present(by.css('nav[aria-label="Sections"]')), "the navigation is gone");
};

describe("content nested past what the renderer can walk", () => {
  test("a stored reply draws in the panel at start, and the composer takes keys", async () => {
    await app.open("/");
    await waitFor(
      async () =>
        (
          await app.evaluate(() => document.querySelector("[data-slot=assistant-panel]")?.innerText ?? "")
        ).includes("The reply's last words."),
      { timeout: 30_000, message: "the reply did not draw in the panel" },
    );
    await assertFrameStays();
    const composer = by.label("Message the assistant");
    await app.act(composer, (field) => field.sendKeys("still typing"), { enabled: true });
    assert.equal(await app.value(composer), "still typing");
  });

  for (const title of Object.keys(NOTES)) {
    test(`"${title}" in Split and Preview keeps the typed, unsaved text`, async () => {
      await app.open("/");
      await app.click(by.note(title), { timeout: 30_000 });
      const editor = by.label("Note content");
      await app.find(editor, { timeout: 30_000 });
      await app.typeAtEnd(editor, "typed words");
      await app.click(mode("Split"));
      await waitFor(async () => (await bodyText()).includes("The words after."), {
        timeout: 30_000,
        message: "the preview did not draw the words after the nesting",
      });
      await assertFrameStays();
      await app.click(mode("Preview"));
      await waitFor(async () => (await bodyText()).includes("The words after."), { timeout: 30_000 });
      await assertFrameStays();
      await app.click(mode("Edit"));
      assert.match(await app.value(editor), /typed words$/);
      // Saved, so the next case opens its note without a question about this one.
      await app.type(editor, Key.chord(Key.CONTROL, "s"));
      await app.gone(by.text("Unsaved"));
    });
  }
});
