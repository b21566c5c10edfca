// Quitting from the tray while an autosave still waits for its pause: the note is written
// before the program ends.
import assert from "node:assert/strict";
import { readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";
import { by, processName, startPlumea, tempFolder, waitFor } from "./harness.mjs";

let workspace;
let app;

before(
  async () => {
    workspace = await tempFolder("quit");
    await writeFile(path.join(workspace, "Draft.md"), "draft\n");
    app = await startPlumea({ pick: workspace });
  },
  { timeout: 90_000 },
);

after(async () => {
  await app?.close();
});

/** Gone, or a zombie its parent has not reaped yet. */
async function ended(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, "utf8").catch(() => null);
  return stat === null || /^\d+ \(.*\) Z/.test(stat);
}

test("Quit Plumea from the tray writes the waiting autosave first", async () => {
  await app.evaluate(() =>
    localStorage.setItem("plumea-editor-settings", JSON.stringify({ autoSave: true })),
  );
  await app.open("/");
  await app.chooseFromMenu("File", "Choose Workspace...");
  await app.click(by.css("[data-note='Draft.md'] > button:first-child"), { timeout: 15_000 });
  await app.typeAtEnd(by.label("Note content"), "written on the way out");
  const [program] = await app.programPids();
  assert.equal(await processName(program), "plumea");

  // Well inside the 1.5 s pause of the autosave.
  app.invoke("shell.automation.tray_menu", { id: "quit" }).catch(() => {});

  await waitFor(() => ended(program), { timeout: 15_000, message: "the program did not end" });
  const text = await readFile(path.join(workspace, "Draft.md"), "utf8");
  assert.match(text, /\ndraft\nwritten on the way out$/);
});
