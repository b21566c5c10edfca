// What the user typed survives the ways out that cannot write it to its note, in the real
// program: quitting from the tray over a change another program made (the text goes to a
// conflict copy beside the note, and the next start says where), leaving the one-note page
// (it asks first, as the Notes page does), and a reload of the page (the text comes back into
// the editor, unsaved); and "Keep my version" after a rename made while the question waited
// writes to the new name instead of undoing the rename. Where not even a copy can be written
// (a full disk), the quit is called off: the program stays, with the text in the editor and the
// question on the window.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { appendFile, mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, test } from "node:test";
import { promisify } from "node:util";
import { Key } from "selenium-webdriver";
import {
  by,
  chooseWorkspace,
  makeUserDirs,
  openWithNotesLoaded,
  startPlumea,
  tempFolder,
  waitFor,
} from "./harness.mjs";

const editor = by.label("Note content");
const body = (text) => text?.replace(/^---\n[\s\S]*?\n---\n/, "");
const running = new Set();
after(async () => {
  for (const app of running) await app.close().catch(() => undefined);
});

async function start(options) {
  const app = await startPlumea(options);
  running.add(app);
  return app;
}

async function stop(app) {
  running.delete(app);
  await app.close();
}

/** Gone, or a zombie its parent has not reaped yet. */
async function programEnded(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, "utf8").catch(() => null);
  return stat === null || /^\d+ \(.*\) Z/.test(stat);
}

/** A fresh program on a folder holding Plan.md, with the folder chosen and the notes listed. */
async function openOnPlan(label, { autoSave }) {
  const workspace = await tempFolder(label);
  await writeFile(path.join(workspace, "Plan.md"), "plan\n");
  // Folders of its own, kept when it closes, so the next start finds the page's storage.
  const app = await start({ pick: workspace, dirs: await makeUserDirs(label) });
  await app.evaluate(
    (value) => localStorage.setItem("plumea-editor-settings", JSON.stringify({ autoSave: value })),
    autoSave,
  );
  await app.open("/");
  await chooseWorkspace(app);
  await openWithNotesLoaded(app, "/");
  return { app, workspace };
}

async function typeAtEnd(app, text) {
  await app.typeAtEnd(editor, text);
  await waitFor(async () => (await app.value(editor)).endsWith(text), {
    message: "the typed text did not reach the editor",
  });
}

for (const autoSave of [false, true]) {
  test(`Quit Plumea over an outside change keeps the typed text beside the note (autosave ${autoSave ? "on" : "off"})`, async () => {
    const { app, workspace } = await openOnPlan(`kept-quit-${autoSave}`, { autoSave });
    await app.click(by.note("Plan"), { timeout: 15_000 });
    await app.find(editor, { timeout: 15_000 });
    await appendFile(path.join(workspace, "Plan.md"), "a line from another program\n");
    await typeAtEnd(app, "Unsaved typed text");
    const [program] = await app.programPids();
    app.invoke("shell.automation.tray_menu", { id: "quit" }).catch(() => {});
    await waitFor(() => programEnded(program), { timeout: 30_000, message: "the program did not end" });

    const names = (await readdir(workspace)).filter((name) => name.endsWith(".md")).sort();
    assert.deepEqual(names, ["Plan (conflict 1).md", "Plan.md"]);
    assert.equal(
      await readFile(path.join(workspace, "Plan.md"), "utf8"),
      "plan\na line from another program\n",
    );
    assert.match(
      body(await readFile(path.join(workspace, "Plan (conflict 1).md"), "utf8")),
      /Unsaved typed text/,
    );
    const dirs = app.dirs;
    await stop(app);

    // The next start says where the text went.
    const again = await start({ dirs, pick: workspace });
    await again.find(by.text("Unsaved edits were kept"), { timeout: 20_000 });
    await again.find(
      by.text(
        "Your unsaved edits to Plan.md could not be written before Plumea quit, so they were saved as Plan (conflict 1).md beside it.",
      ),
    );
    await stop(again);
  });
}

test("leaving the one-note page with unsaved edits asks first; Discard changes writes nothing", async () => {
  const { app, workspace } = await openOnPlan("kept-one-note", { autoSave: false });
  await openWithNotesLoaded(app, `/note/${encodeURIComponent("Plan.md")}`);
  await app.find(editor, { timeout: 15_000 });
  await typeAtEnd(app, "Unsaved");
  const question = by.dialog("Discard unsaved changes?");

  await app.click(by.css('nav[aria-label="Sections"] a[href="/todos"]'));
  await app.click([question, by.button("Keep editing")], { timeout: 15_000 });
  await app.gone(question);
  assert.match(await app.value(editor), /Unsaved$/);

  await app.click(by.css('nav[aria-label="Sections"] a[href="/"]'));
  await app.click([question, by.button("Discard changes")], { timeout: 15_000 });
  await app.gone(editor, { timeout: 15_000 });
  assert.equal(await readFile(path.join(workspace, "Plan.md"), "utf8"), "plan\n");
  await stop(app);
});

test("a reload keeps the open note's unsaved text: it comes back into the editor, unsaved", async () => {
  const { app, workspace } = await openOnPlan("kept-reload", { autoSave: false });
  await app.click(by.note("Plan"), { timeout: 15_000 });
  await app.find(editor, { timeout: 15_000 });
  await typeAtEnd(app, "typed before the reload");
  await app.evaluate(() => location.reload());
  await waitFor(
    async () => ((await app.value(editor).catch(() => "")) ?? "").endsWith("typed before the reload"),
    {
      timeout: 30_000,
      message: "the unsaved text did not come back after the reload",
    },
  );
  await app.find(by.text("Unsaved"));
  assert.equal(await readFile(path.join(workspace, "Plan.md"), "utf8"), "plan\n");
  await stop(app);
});

test("Keep my version after a rename while the question waited writes to the new name", async () => {
  const { app, workspace } = await openOnPlan("kept-rename", { autoSave: false });
  const conflict = by.dialog("This note changed outside Plumea");
  await app.click(by.note("Plan"), { timeout: 15_000 });
  await app.find(editor, { timeout: 15_000 });
  await typeAtEnd(app, "mine");
  await appendFile(path.join(workspace, "Plan.md"), "a line from another program\n");
  await app.type(editor, Key.chord(Key.CONTROL, "s"));
  await app.click([conflict, by.button("Cancel")], { timeout: 15_000 });
  await app.gone(conflict);

  const rename = by.dialog("Rename note");
  await app.openAndChoose(by.label("Actions for Plan"), by.menuItem("Rename"), { shows: rename });
  await app.retype([rename, by.css("input")], "Plan renamed");
  await app.click([rename, by.button("Rename note")]);
  await waitFor(async () => (await readdir(workspace)).includes("Plan renamed.md"), {
    message: "the note was not renamed",
  });
  await waitFor(async () => (await app.value(by.label("Note title"))) === "Plan renamed", {
    message: "the editor's title did not follow the rename",
  });

  // The rename wrote the file again, so the question may already be back about that version.
  await app.press(Key.chord(Key.CONTROL, "s"));
  await app.click([conflict, by.button("Keep my version")], { timeout: 15_000 });
  await app.find(by.text("Written to Plan renamed.md. The previous file is in .plumea/backups."), {
    timeout: 15_000,
  });
  const names = (await readdir(workspace)).filter((name) => name.endsWith(".md"));
  assert.deepEqual(names, ["Plan renamed.md"]);
  assert.match(body(await readFile(path.join(workspace, "Plan renamed.md"), "utf8")), /mine$/);
  await stop(app);
});

const QUIT_HELD_TEXT =
  "The open note has changes that could not be written. They are still in the editor, marked unsaved. Plumea did not quit.";

/** A small tmpfs at `dir` (root only); null when it cannot be mounted, with the reason. */
async function tinyDisk(dir) {
  await mkdir(dir, { recursive: true });
  try {
    await promisify(execFile)("mount", ["-t", "tmpfs", "-o", "size=64k", "tmpfs", dir]);
    return { unmount: () => promisify(execFile)("umount", [dir]).catch(() => undefined) };
  } catch (error) {
    return { why: String(error?.stderr || error) };
  }
}

/** Fills the disk under `dir`, so no note or copy can be written there any more. */
async function fill(dir) {
  await writeFile(path.join(dir, ".filler"), Buffer.alloc(1024 * 1024)).catch((error) => {
    if (error.code !== "ENOSPC") throw error;
  });
}

test("Quit Plumea when neither the note nor a copy can be written stays, with the text and the question", async (t) => {
  const workspace = path.join(await tempFolder("kept-full"), "notes");
  const disk = await tinyDisk(workspace);
  if (!disk.unmount) {
    t.skip(`no small tmpfs could be mounted for a full disk: ${disk.why}`);
    return;
  }
  try {
    await writeFile(path.join(workspace, "Plan.md"), "plan\n");
    const app = await start({ pick: workspace, dirs: await makeUserDirs("kept-full") });
    await app.evaluate(() => localStorage.setItem("plumea-editor-settings", JSON.stringify({ autoSave: false })));
    await app.open("/");
    await chooseWorkspace(app);
    await openWithNotesLoaded(app, "/");
    await app.click(by.note("Plan"), { timeout: 15_000 });
    await app.find(editor, { timeout: 15_000 });
    await typeAtEnd(app, "typed on a full disk");
    await fill(workspace);
    const [program] = await app.programPids();
    const quitAt = Date.now();
    app.invoke("shell.automation.tray_menu", { id: "quit" }).catch(() => {});

    const question = by.dialog("Unsaved changes were not written");
    await app.find([question, by.text(QUIT_HELD_TEXT)], { timeout: 30_000 });
    // Past the shell's longest wait (30 s for a page that said it is writing): the quit was
    // called off, not just slow.
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, quitAt + 32_000 - Date.now())));
    assert.equal(await programEnded(program), false, "the program ended with the text unwritten");
    assert.equal(await app.evaluate(() => document.visibilityState), "visible");
    await app.click([question, by.button("Keep editing")]);
    await app.gone(question);
    assert.match(await app.value(editor), /typed on a full disk$/);
    assert.equal(await readFile(path.join(workspace, "Plan.md"), "utf8"), "plan\n");
    await stop(app);
  } finally {
    await disk.unmount();
  }
});
