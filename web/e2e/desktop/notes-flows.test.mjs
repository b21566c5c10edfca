// Notes flows that must never lose or misplace text, in the real program: the outside version
// that "Keep my version" overrides is kept through later saves, a title made of dots and
// slashes still saves as a listed note, and leaving the folder writes the open note's unsaved
// edits into it first and lists nothing of it afterwards.
import assert from "node:assert/strict";
import { readdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import {
  by,
  chooseWorkspace,
  openWithNotesLoaded,
  tempFolder,
  usePlumea,
  waitFor,
  xpathLiteral,
} from "./harness.mjs";

let workspace;

const app = usePlumea(async () => {
  workspace = await tempFolder("notes-flows");
  await writeFile(path.join(workspace, "Plan.md"), "first line\n");
  return { pick: workspace };
});

const inWorkspace = (...parts) => path.join(workspace, ...parts);
const read = (...parts) => readFile(inWorkspace(...parts), "utf8").catch(() => undefined);
const body = (text) => text?.replace(/^---\n[\s\S]*?\n---\n/, "");
const editor = by.label("Note content");
const noteRow = (title) => by.xpath(`//*[@data-note][.//span[normalize-space()=${xpathLiteral(title)}]]`);

async function fileMenu(item) {
  await app.chooseFromMenu("File", item);
  await app.press(Key.ESCAPE);
}

async function openNote(title) {
  await app.click(by.note(title), { timeout: 15_000 });
  await app.find(editor, { timeout: 15_000 });
}

const typeAtEnd = (text) => app.typeAtEnd(editor, text);
const saveShortcut = () => app.type(editor, Key.chord(Key.CONTROL, "s"));

function fileBecomes(check, message, ...parts) {
  return waitFor(async () => check(await read(...parts)), { timeout: 15_000, message });
}

async function keptVersions() {
  const names = await readdir(inWorkspace(".plumea", "backups")).catch(() => []);
  return names.filter((name) => name.startsWith("Plan.md.") && name.endsWith(".kept"));
}

test("the outside version Keep my version overrides survives two more saves", async () => {
  await app.open("/");
  await chooseWorkspace(app);
  await openWithNotesLoaded(app, "/");
  await openNote("Plan");

  await writeFile(inWorkspace("Plan.md"), "changed outside\n");
  await typeAtEnd("mine");
  await saveShortcut();
  await app.click([by.dialog("This note changed outside Plumea"), by.button("Keep my version")], {
    timeout: 15_000,
  });
  await fileBecomes((text) => body(text) === "first line\nmine", "Keep my version did not write", "Plan.md");

  for (const more of [" again", " and again"]) {
    await typeAtEnd(more);
    await saveShortcut();
    await fileBecomes((text) => body(text)?.endsWith(more), `the save of "${more}" did not land`, "Plan.md");
  }
  // The ordinary backup moved on with the saves; the kept version did not.
  assert.notEqual(await read(".plumea", "backups", "Plan.md.bak"), "changed outside\n");
  const kept = await keptVersions();
  assert.equal(kept.length, 1, kept.join(", "));
  assert.equal(await read(".plumea", "backups", kept[0]), "changed outside\n");
});

test("a title of dots and slashes saves as a note that stays listed", async () => {
  await app.retype(by.label("Note title"), "../../escape.md");
  await saveShortcut();
  await fileBecomes(
    (text) => body(text)?.endsWith("and again"),
    "the renamed note was not written",
    "escape.md",
  ).catch(async (error) => {
    error.message += `\nthe folder holds: ${(await readdir(workspace)).join(", ")}`;
    throw error;
  });
  const names = await readdir(workspace);
  assert.ok(!names.some((name) => name.startsWith(".") && name !== ".plumea"), names.join(", "));
  assert.ok(!names.includes("escape.md.md"), names.join(", "));
  // After a new load the note is still listed.
  await openWithNotesLoaded(app, "/");
  await app.find(noteRow("escape"), { timeout: 15_000 });
});

test("Disconnect Folder writes the open note's unsaved edits first and lists nothing of the folder", async () => {
  await openNote("escape");
  await typeAtEnd(" unsaved tail");
  await fileMenu("Disconnect Folder");
  await fileBecomes(
    (text) => body(text)?.endsWith("and again unsaved tail"),
    "the unsaved edits were not written before the folder changed",
    "escape.md",
  );
  await app.find(noteRow("Welcome to Plumea"), { timeout: 15_000 });
  await app.find(by.label("Storage: App storage"));
  assert.equal(await app.present(noteRow("escape"), { visible: false }), false);
  assert.equal(await app.evaluate(() => localStorage.getItem("plumea-workspace-path")), null);
});
