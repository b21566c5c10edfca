// The notes main road in the real program: pick a folder, edit and save (by hand and by
// autosave), meet outside edits with both answers, rename, move and delete a note, and
// create, rename, move and delete folders, every step checked on disk.
import assert from "node:assert/strict";
import { mkdir, readFile, stat, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { by, chooseWorkspace, tempFolder, usePlumea, waitFor } from "./harness.mjs";

let workspace;

const app = usePlumea(async () => {
  workspace = await tempFolder("notes");
  await writeFile(path.join(workspace, "Plan.md"), "first line\n");
  await mkdir(path.join(workspace, "Projects"));
  await writeFile(path.join(workspace, "Projects", "Old.md"), "old\n");
  return { pick: workspace };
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
const editor = by.label("Note content");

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

async function openNote(title) {
  await app.click(by.note(title));
  await app.find(editor);
}

const saveWithShortcut = () => app.type(editor, Key.chord(Key.CONTROL, "s"));
const workspaceName = () => path.basename(workspace);

test("notes: pick, edit, save, autosave, conflicts, rename, move, delete", async () => {
  await app.open("/");
  await chooseWorkspace(app);

  // Save with Ctrl+S.
  await openNote("Plan");
  assert.equal(await app.value(editor), "first line\n");
  await app.typeAtEnd(editor, "second line");
  await saveWithShortcut();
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
  await openNote("Plan");
  await app.typeAtEnd(editor, " third line");
  await fileBecomes(
    (text) => body(text)?.endsWith("third line"),
    "autosave did not write the note",
    "Plan.md",
  );

  // Autosave off again: a save that waits for the pause could meet the outside edit
  // before the shortcut does.
  await app.evaluate(() =>
    localStorage.setItem("plumea-editor-settings", JSON.stringify({ autoSave: false })),
  );
  await app.open("/");
  await openNote("Plan");

  // An outside edit meets the conflict dialog; Keep my version backs the disk version up first.
  const conflict = by.dialog("This note changed outside Plumea");
  // Typed first: a clean editor would take the outside text as it opens, which is right but no conflict.
  await app.typeAtEnd(editor, " mine");
  await writeFile(inWorkspace("Plan.md"), "changed outside\n");
  await saveWithShortcut();
  await app.find(conflict);
  assert.equal(await read("Plan.md"), "changed outside\n");
  await app.click([conflict, by.button("Keep my version")]);
  await fileBecomes(
    (text) => body(text)?.endsWith("third line mine"),
    "Keep my version did not write",
    "Plan.md",
  );
  assert.equal(await read(".plumea", "backups", "Plan.md.bak"), "changed outside\n");

  // Use the file on disk takes the outside version into the editor and writes nothing.
  // Typed first again: after Keep my version the editor is clean and would take the outside text.
  await app.typeAtEnd(editor, "!");
  await writeFile(inWorkspace("Plan.md"), "outside again, longer\n");
  await saveWithShortcut();
  await app.click([conflict, by.button("Use the file on disk")]);
  await waitFor(async () => (await app.value(editor)) === "outside again, longer\n", {
    message: "the editor did not take the disk version",
  });
  assert.equal(await read("Plan.md"), "outside again, longer\n");

  // Rename with characters a file name cannot hold.
  const rename = by.dialog("Rename note");
  await app.openAndChoose(by.label("Actions for Plan"), by.menuItem("Rename"), { shows: rename });
  await app.retype([rename, by.css("input")], "a/b: c?");
  await app.find([rename, by.text("Some characters cannot be used in a file name, so they were removed.")]);
  await app.click([rename, by.button("Rename note")]);
  // The new file is written first and the old one removed after it.
  await waitFor(async () => (await exists("a b c.md")) && !(await exists("Plan.md")), {
    message: "the note was not renamed to a b c.md",
  });
  await dialogsGone();

  // Move into a folder (the list shows the title the file name holds).
  const move = by.dialog("Move note");
  await app.openAndChoose(by.label("Actions for a b c"), by.menuItem("Move to..."), { shows: move });
  await app.openAndChoose([move, by.label("Destination folder")], by.option(`${workspaceName()}/Projects`));
  await app.click([move, by.button("Move note")]);
  await waitFor(async () => (await exists("Projects", "a b c.md")) && !(await exists("a b c.md")), {
    message: "the note was not moved into Projects",
  });

  // Delete it.
  await dialogsGone();
  const remove = by.dialog("Delete this note?");
  await app.openAndChoose(by.label("Actions for a b c"), by.menuItem("Delete"), { shows: remove });
  await app.click([remove, by.button("Delete note")]);
  await waitFor(async () => !(await exists("Projects", "a b c.md")), { message: "the note was not deleted" });
});

test("folders: create, rename, move and delete with the preview counts", async () => {
  await app.open("/");
  const create = by.dialog("New folder");
  await app.openUntil(by.label("New folder in the workspace root"), create);
  await app.type([create, by.css("input")], "Ideas");
  await app.click([create, by.button("Create folder")]);
  await waitFor(() => exists("Ideas"), { message: "the folder was not created" });
  await dialogsGone();

  const rename = by.dialog("Rename");
  await app.openAndChoose(by.label("Folder actions for Ideas"), by.menuItem("Rename"), { shows: rename });
  await app.retype([rename, by.css("input")], "Ideas 2");
  await app.click([rename, by.button("Rename")]);
  await waitFor(() => exists("Ideas 2"), { message: "the folder was not renamed" });
  await dialogsGone();

  const move = by.dialog("Move folder");
  await app.openAndChoose(by.label("Folder actions for Ideas 2"), by.menuItem("Move to..."), {
    shows: move,
  });
  await app.openAndChoose([move, by.label("Destination")], by.option(`${workspaceName()}/Projects`));
  await app.click([move, by.button("Move folder")]);
  await waitFor(() => exists("Projects", "Ideas 2"), { message: "the folder was not moved" });
  await dialogsGone();

  const remove = by.dialog("Delete folder");
  await app.openAndChoose(by.label("Folder actions for Projects"), by.menuItem("Delete"), { shows: remove });
  const preview = [remove, by.css("[data-testid=deletion-preview]")];
  await waitFor(async () => (await app.text(preview)) === "Contains 1 file and 1 folder.", {
    message: "the deletion preview did not count one file and one folder",
  });
  await app.click([remove, by.button("Delete folder")]);
  await waitFor(async () => !(await exists("Projects")), { message: "the folder was not deleted" });
  assert.equal(await exists("Ideas 2"), false);
});
