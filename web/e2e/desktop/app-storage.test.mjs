// A new user's first start in the real program: with no folder chosen, Plumea works in
// its own app-storage folder (`workspace` in the data folder) as in any workspace. The
// welcome notes show without an error, a new note is saved there and listed again after
// a restart, a to-do reminder reaches the desktop's notification service, and after
// choosing a folder and disconnecting it the app-storage notes are back.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdir, mkdtemp, readFile, readdir, realpath, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { Key } from "selenium-webdriver";
import {
  by,
  makeUserDirs,
  openWithNotesLoaded,
  REPO_ROOT,
  startBus,
  startPlumea,
  waitFor,
  withTimeout,
  xpathLiteral,
} from "./harness.mjs";

const RECORDER = path.join(REPO_ROOT, "tests/reminders/notify_recorder.py");

let dirs;
let bus;
let recorder;
let recorded;
let picked;
let app;

before(
  async () => {
    dirs = await makeUserDirs("app-storage");
    picked = await realpath(await mkdtemp(path.join(os.tmpdir(), "plumea-e2e-picked-")));
    await writeFile(path.join(picked, "Chosen folder note.md"), "in the chosen folder\n");
    recorded = path.join(dirs.root, "notify.jsonl");
    bus = await startBus();
    recorder = spawn("/usr/bin/python3", [RECORDER, recorded], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
      stdio: ["ignore", "pipe", "inherit"],
    });
    await withTimeout(
      new Promise((resolve) => recorder.stdout.on("data", (chunk) => String(chunk).includes("ready") && resolve())),
      15_000,
      "the notification recorder did not start",
    );
  },
  { timeout: 60_000 },
);

after(async () => {
  await app?.close();
  recorder?.kill();
  await bus?.close();
  await rm(dirs.root, { recursive: true, force: true });
  await rm(picked, { recursive: true, force: true });
});

const appStorage = (...parts) => path.join(dirs.dataDir, "workspace", ...parts);
const noteRow = (title) => by.xpath(`//*[@data-note][.//span[normalize-space()=${xpathLiteral(title)}]]`);
const listed = (title) => app.find(noteRow(title), { timeout: 15_000 });

async function fileMenu(item) {
  try {
    await app.chooseFromMenu("File", item);
  } catch (error) {
    error.message += `\n--- the page shows ---\n${await app.evaluate(() => document.body.innerText)}`;
    throw error;
  }
}

const rememberedPath = () => app.evaluate(() => localStorage.getItem("plumea-workspace-path"));

// A menu choice whose click a redraw sent elsewhere never happened: it is made again until
// `done` holds, and never once it does.
async function fileMenuUntil(item, done) {
  await waitFor(
    async () => {
      if (await done()) return true;
      await fileMenu(item);
      return waitFor(done, { timeout: 5_000 }).catch(() => false);
    },
    { timeout: 45_000, message: `File > ${item} never took effect` },
  );
}

const start = (label, pick) => startPlumea({ label, dirs, bus, pick });

test("first start: the welcome notes, no error, and a new note saved into app storage", async () => {
  app = await start("app-storage-first", "cancel");
  await openWithNotesLoaded(app, "/");
  await listed("Welcome to Plumea");
  await listed("Markdown Cheat Sheet");
  const page = await app.evaluate(() => document.body.innerText);
  assert.doesNotMatch(page, /Could not read this folder|No workspace folder has been chosen yet/);
  assert.equal(await app.evaluate(() => localStorage.getItem("plumea-workspace-path")), null);

  // The chip names app storage; Disconnect Folder stays off there.
  await app.find(by.label("Storage: App storage"));
  await app.openUntil(by.menu("File"), by.menuItem("Disconnect Folder"));
  assert.equal(await app.attribute(by.menuItem("Disconnect Folder"), "aria-disabled"), "true");
  await app.press(Key.ESCAPE);

  await app.click(by.button("Create Note"));
  await app.retype(by.label("Note title"), "First thoughts");
  await app.type(by.label("Note content"), "kept from the first start");
  await app.type(by.label("Note content"), Key.chord(Key.CONTROL, "s"));
  const saved = await waitFor(
    async () => {
      const text = await readFile(appStorage("First thoughts.md"), "utf8").catch(() => "");
      return text.endsWith("kept from the first start") && text;
    },
    { message: "the note was not written into the app-storage folder" },
  ).catch(async (error) => {
    error.message += `\napp storage holds: ${(await readdir(appStorage())).join(", ")}\npage: ${await app.evaluate(() => document.body.innerText)}`;
    throw error;
  });
  assert.match(saved, /^---\n/);
  assert.ok((await readdir(appStorage())).includes("Welcome to Plumea.md"));
  const page2 = await app.evaluate(() => document.body.innerText);
  assert.doesNotMatch(page2, /Save failed/);
  await app.close();
  app = undefined;
});

test("after a restart the note is listed and an overdue to-do reminder is delivered", async () => {
  // A list with a task whose reminder fell due while Plumea was closed.
  await mkdir(appStorage(".plumea"), { recursive: true });
  const lists = JSON.parse(await readFile(appStorage(".plumea", "todos.json"), "utf8").catch(() => "[]"));
  lists.push({
    id: "errands",
    title: "Errands",
    date: "2021-03-02",
    items: [{ id: "milk", content: "Buy milk", checked: false, time: "18:30", reminderEnabled: true }],
  });
  await writeFile(appStorage(".plumea", "todos.json"), JSON.stringify(lists, null, 2));

  app = await start("app-storage-restart", "cancel");
  await openWithNotesLoaded(app, "/");
  await listed("First thoughts");
  const calls = await waitFor(
    async () => {
      const lines = (await readFile(recorded, "utf8").catch(() => "")).split("\n").filter(Boolean);
      return lines.length > 0 && lines.map((line) => JSON.parse(line));
    },
    { timeout: 20_000, message: "no notification reached the recording service" },
  );
  assert.equal(calls[0].summary, "Overdue: Buy milk");
  assert.equal(calls[0].body, "Task in 'Errands' was due on 2021-03-02 at 18:30");
  const stored = JSON.parse(await readFile(appStorage(".plumea", "reminders.json"), "utf8"));
  assert.equal(stored.reminders.find((record) => record.id === "errands:milk").state, "delivered");
});

test("choosing a folder moves there; disconnecting brings the app-storage notes back", async () => {
  await app.close();
  app = await start("app-storage-choose", picked);
  await openWithNotesLoaded(app, "/");
  await fileMenuUntil("Choose Workspace...", async () => (await rememberedPath()) === picked);
  await listed("Chosen folder note");
  // A new load restores the chosen folder (and a menu bar the native dialog left untouched).
  await openWithNotesLoaded(app, "/");
  await listed("Chosen folder note");
  assert.equal(await app.evaluate(() => localStorage.getItem("plumea-workspace-path")), picked);
  assert.equal(await app.present(noteRow("First thoughts"), { visible: false }), false);

  await fileMenuUntil("Disconnect Folder", async () => (await rememberedPath()) === null);
  await listed("First thoughts");
  await app.find(by.label("Storage: App storage"));
  assert.equal(await app.evaluate(() => localStorage.getItem("plumea-workspace-path")), null);
  assert.equal(await app.present(noteRow("Chosen folder note"), { visible: false }), false);
  // Notes still save there after the switch.
  assert.equal(
    (await app.invoke("workspace_note_revision", { relativePath: "First thoughts.md" })).ok,
    true,
  );
});
