// A to-do file another program left with a null item, in the real program: the reminder of a
// well-shaped task in another list reaches the reminder store without a visit to To-Do, and
// the To-Do page shows the list with its good item and a quiet count of the other, in its frame.
import assert from "node:assert/strict";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { by, chooseWorkspace, openWithNotesLoaded, tempFolder, usePlumea, waitFor } from "./harness.mjs";

const GROCERIES =
  '{"id":"l1","title":"Groceries","date":"2026-01-05","time":"12:00","items":[{"id":"a","content":"Milk","checked":false,"time":"09:00"},null]}';
// Always in the future: the first of January two years on.
const dueYear = new Date().getFullYear() + 2;
const WORK = JSON.stringify({
  id: "l2",
  title: "Work",
  date: `${dueYear}-01-01`,
  time: "12:00",
  items: [{ id: "r", content: "Call Ann", checked: false, time: "10:00", reminderEnabled: true }],
});
const TODOS = `[${GROCERIES},${WORK}]`;

let workspace;
const app = usePlumea(async () => {
  workspace = await tempFolder("unreadable-records");
  await mkdir(path.join(workspace, ".plumea"), { recursive: true });
  await writeFile(path.join(workspace, ".plumea", "todos.json"), TODOS);
  return { pick: workspace };
});

const readSidecar = async (name) =>
  JSON.parse(await readFile(path.join(workspace, ".plumea", name), "utf8").catch(() => "null"));

test("records: a null to-do item neither stops the other reminders nor takes the To-Do page down", async () => {
  await app.open("/");
  await chooseWorkspace(app);

  // Without a visit to To-Do, the well-shaped task's reminder is in the store.
  const reminder = await waitFor(
    async () => (await readSidecar("reminders.json"))?.reminders?.find((record) => record.id === "l2:r"),
    { timeout: 20_000, message: "the reminder of Work's task did not reach reminders.json" },
  );
  assert.equal(reminder.state, "scheduled");
  assert.equal(reminder.date, `${dueYear}-01-01`);
  assert.equal(reminder.time, "10:00");

  await openWithNotesLoaded(app, "/todos");
  await app.find(by.text("1 to-do item could not be read."));
  await app.click(by.text("Groceries", "span"));
  await app.find(by.text("Milk"));
  // The frame stays: the header's search and the page's own heading are there, no error screen.
  await app.find(by.label("Search notes"));
  await app.find(by.text("To-Do Lists", "h1"));
  const body = await app.evaluate(() => document.body.innerText);
  assert.doesNotMatch(body, /Unexpected Application Error/);

  // Nothing changed, so the file is as the other program left it.
  assert.equal(await readFile(path.join(workspace, ".plumea", "todos.json"), "utf8"), TODOS);
});
