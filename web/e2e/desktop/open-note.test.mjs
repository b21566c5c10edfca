// The open note and its file, in the real program: an outside version the editor was told about
// is never overwritten by a later save (after "Use the file on disk" in the Rename dialog, or after
// Cancel), a rescan shows a clean editor the new text, a rename raced by another program's write
// to the old file loses neither text, and quitting from the tray writes unsaved edits with
// autosave off.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { by, chooseWorkspace, openWithNotesLoaded, tempFolder, usePlumea, waitFor } from "./harness.mjs";

let workspace;

const app = usePlumea(async () => {
  workspace = await tempFolder("open-note");
  await writeFile(path.join(workspace, "A.md"), "text of A\n");
  await writeFile(path.join(workspace, "B.md"), "text of B\n");
  await writeFile(path.join(workspace, "C.md"), "text of C\n");
  return { pick: workspace };
});

const inWorkspace = (...parts) => path.join(workspace, ...parts);
const read = (...parts) => readFile(inWorkspace(...parts), "utf8").catch(() => undefined);
const body = (text) => text?.replace(/^---\n[\s\S]*?\n---\n/, "");
const editor = by.label("Note content");
const conflict = by.dialog("This note changed outside Plumea");
const saveShortcut = () => app.type(editor, Key.chord(Key.CONTROL, "s"));

async function openNote(title) {
  await app.click(by.note(title), { timeout: 15_000 });
  await app.find(editor, { timeout: 15_000 });
}

/** Every Markdown text in the workspace, by name. */
async function allNotes() {
  const texts = {};
  for (const name of await readdir(workspace)) if (name.endsWith(".md")) texts[name] = await read(name);
  return texts;
}

test("after Use the file on disk in the Rename dialog, Save does not overwrite the outside text", async () => {
  await app.open("/");
  await chooseWorkspace(app);
  await openWithNotesLoaded(app, "/");
  await openNote("A");
  await app.typeAtEnd(editor, "typed in A");
  await writeFile(inWorkspace("A.md"), "written outside\n");

  const rename = by.dialog("Rename note");
  await app.openAndChoose(by.label("Actions for A"), by.menuItem("Rename"), { shows: rename });
  await app.retype([rename, by.css("input")], "A renamed");
  await app.click([rename, by.button("Rename note")]);
  await app.click([rename, by.button("Use the file on disk")], { timeout: 15_000 });
  await waitFor(async () => (await read("A renamed.md")) !== undefined, {
    message: "the note was not renamed",
  });

  // The editor asks about the version it has not seen; Cancel keeps the question for the next save.
  await app.click([conflict, by.button("Cancel")], { timeout: 15_000 });
  await saveShortcut();
  await app.find(conflict, { timeout: 15_000 });
  assert.equal(body(await read("A renamed.md")), "written outside\n");
  assert.match(await app.value(editor), /typed in A$/);
  await app.click([conflict, by.button("Use the file on disk")]);
  await waitFor(async () => (await app.value(editor)) === "written outside\n", {
    message: "the editor did not take the disk version",
  });
});

test("after an outside edit, focus, Cancel, focus and Save, the outside text stays", async () => {
  await openNote("B");
  await app.typeAtEnd(editor, "typed in B");
  await writeFile(inWorkspace("B.md"), "B written outside\n");
  await app.evaluate(() => window.dispatchEvent(new Event("focus")));
  await app.click([conflict, by.button("Cancel")], { timeout: 15_000 });
  await app.evaluate(() => window.dispatchEvent(new Event("focus")));
  await saveShortcut();
  await app.find(conflict, { timeout: 15_000 });
  assert.equal(body(await read("B.md")), "B written outside\n");
  await app.click([conflict, by.button("Use the file on disk")]);
  await waitFor(async () => (await app.value(editor)) === "B written outside\n", {
    message: "the editor did not take the disk version",
  });
});

test("Rescan folder shows a clean editor the text another program wrote", async () => {
  await openNote("C");
  await writeFile(inWorkspace("C.md"), "C written outside\n");
  await app.click(by.label("Rescan the workspace folder"));
  await waitFor(async () => (await app.value(editor)) === "C written outside\n", {
    message: "the clean editor kept the old text after a rescan",
  });
  await app.find(by.text("Saved"));
});

test("a rename raced by another program writing the old file as soon as the new one appears loses nothing", async () => {
  await openNote("C");
  await app.typeAtEnd(editor, "typed before the rename");
  // The helper writes C.md the moment "Raced.md" exists.
  const helper = spawn(
    process.execPath,
    [
      "-e",
      `const fs = require("node:fs");
       const [dir] = process.argv.slice(1);
       const until = Date.now() + 60000;
       (function poll() {
         if (fs.existsSync(dir + "/Raced.md")) { fs.writeFileSync(dir + "/C.md", "helper text\\n"); process.exit(0); }
         if (Date.now() > until) process.exit(1);
         setImmediate(poll);
       })();`,
      workspace,
    ],
    { stdio: "ignore" },
  );
  const ended = new Promise((resolve) => helper.on("exit", resolve));
  try {
    await app.retype(by.label("Note title"), "Raced");
    await saveShortcut();
    assert.equal(await ended, 0, "the helper never saw the renamed note");
    await waitFor(
      async () => {
        const texts = Object.values(await allNotes()).map(body);
        return (
          texts.some((text) => text?.includes("helper text")) &&
          texts.some((text) => text?.includes("typed before the rename"))
        );
      },
      { timeout: 15_000, message: "the helper's text or the typed text is in no note" },
    ).catch(async (error) => {
      error.message += `\nthe folder holds: ${JSON.stringify(await allNotes())}`;
      throw error;
    });
  } finally {
    helper.kill();
  }
});

/** Gone, or a zombie its parent has not reaped yet. */
async function programEnded(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, "utf8").catch(() => null);
  return stat === null || /^\d+ \(.*\) Z/.test(stat);
}

test("Quit Plumea from the tray with autosave off writes the open note's unsaved edits", async () => {
  await openWithNotesLoaded(app, "/");
  await openNote("B");
  await app.typeAtEnd(editor, " and typed before quitting");
  await waitFor(async () => (await app.value(editor)).endsWith("typed before quitting"), {
    message: "the typed text did not reach the editor",
  });
  const [program] = await app.programPids();
  app.invoke("shell.automation.tray_menu", { id: "quit" }).catch(() => {});
  await waitFor(() => programEnded(program), { timeout: 15_000, message: "the program did not end" });
  assert.match(body(await read("B.md")), /typed before quitting$/);
});
