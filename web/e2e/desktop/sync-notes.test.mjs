// Notes another device changes under the running program, in the real program: the open note
// follows its file when the window comes back, and a note deleted elsewhere is kept on request
// with every front-matter key it had.
import assert from "node:assert/strict";
import { readFile, rename, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { by, chooseWorkspace, tempFolder, usePlumea, waitFor } from "./harness.mjs";

let workspace;
const app = usePlumea(async () => {
  workspace = await tempFolder("sync-notes");
  await writeFile(path.join(workspace, "Plan.md"), "---\nauthor: Sam\n---\nthe plan");
  return { pick: workspace };
});

const notePath = () => path.join(workspace, "Plan.md");
const editor = by.label("Note content");

/** Replaces a file the way a sync engine does: a temporary file renamed over it. */
async function replaceFromOutside(file, text) {
  const temporary = path.join(path.dirname(file), `.syncthing.${path.basename(file)}.tmp`);
  await writeFile(temporary, text);
  await rename(temporary, file);
}

const windowComesBack = () => app.evaluate(() => window.dispatchEvent(new Event("focus")));

test("sync: the open note follows its file, and a note deleted elsewhere can be kept", async () => {
  await app.open("/");
  await chooseWorkspace(app);
  await app.click(by.note("Plan"));
  await waitFor(async () => (await app.value(editor)) === "the plan", { message: "the note did not open" });

  // A clean editor takes what the other device wrote.
  await replaceFromOutside(notePath(), "---\nauthor: Sam\n---\nthe plan, from the laptop");
  await windowComesBack();
  await waitFor(async () => (await app.value(editor)) === "the plan, from the laptop", {
    message: "the clean editor did not take the text on disk",
  });
  await app.find(by.css("[data-save-status='saved']"));

  // Edits on a note the other device deleted: the page asks, and keeping it writes it again.
  await app.typeAtEnd(editor, ", and mine");
  await rm(notePath());
  await windowComesBack();
  await app.click([by.dialog("This note was removed outside Plumea"), by.button("Keep the note")]);
  const text = await waitFor(async () => readFile(notePath(), "utf8").catch(() => null), {
    message: "keeping the note did not write it again",
  });
  assert.match(text, /^---\nauthor: Sam\n[^]*---\nthe plan, from the laptop, and mine$/);
});
