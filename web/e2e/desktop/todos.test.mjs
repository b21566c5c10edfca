// To-do lists in the real program: a list with a dated, timed task and its reminder switch
// lands in the workspace's .plumea/todos.json, and the desktop's reminder engine holds the
// reminder; ticking the task off cancels it.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { by, chooseWorkspace, openWithNotesLoaded, tempFolder, usePlumea, waitFor } from "./harness.mjs";

let workspace;

const app = usePlumea(async () => {
  workspace = await tempFolder("todos");
  return { pick: workspace };
});

/** Sets a controlled input's value the way typing would reach React. */
async function setValue(css, value) {
  await app.evaluate(
    (selector, text) => {
      const input = document.querySelector(selector);
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      setter.call(input, text);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    },
    css,
    value,
  );
}

const storedLists = async () =>
  JSON.parse(await readFile(path.join(workspace, ".plumea", "todos.json"), "utf8").catch(() => "null"));

async function reminder(id) {
  const reply = await app.invoke("get_reminder_records", {});
  assert.equal(reply.ok, true, JSON.stringify(reply.error));
  return reply.value.find((record) => record.id === id);
}

test("todos: a timed task with a reminder is saved to the workspace and scheduled", async () => {
  await app.open("/");
  await chooseWorkspace(app);

  await openWithNotesLoaded(app, "/todos");
  await app.openUntil(by.button("Add List"), by.id("list-title"));
  await app.type(by.id("list-title"), "Household");
  // The 15th of next month: always in the future, and never one of the dimmed neighbouring days.
  await app.openAndChoose(by.id("list-date"), by.css("button[aria-label*='Next Month' i]"));
  await app.click(by.xpath("//table//button[normalize-space()='15']"));
  await app.click([by.dialog("New To-Do List"), by.button("Create")]);

  await app.openUntil(by.button("Add Item"), by.id("item-content"));
  await app.type(by.id("item-content"), "Call the plumber");
  await setValue("#item-time", "07:45");
  await app.click(by.id("item-reminder"));
  await app.click([by.dialog("Add Item"), by.button("Add Item")]);

  const now = new Date();
  const next = new Date(now.getFullYear(), now.getMonth() + 1, 15);
  const date = `${next.getFullYear()}-${String(next.getMonth() + 1).padStart(2, "0")}-15`;
  const [list] = await waitFor(
    async () => {
      const lists = await storedLists();
      return lists?.[0]?.items?.length === 1 && lists;
    },
    { message: "todos.json did not get the list and its task" },
  );
  assert.equal(list.title, "Household");
  assert.equal(list.date, date);
  const [task] = list.items;
  assert.equal(task.content, "Call the plumber");
  assert.equal(task.time, "07:45");
  assert.equal(task.reminderEnabled, true);
  assert.equal(task.checked, false);

  const id = `${list.id}:${task.id}`;
  const scheduled = await waitFor(async () => (await reminder(id))?.state === "scheduled" && reminder(id), {
    message: "the reminder engine did not schedule the task",
  });
  assert.equal(scheduled.date, date);
  assert.equal(scheduled.time, "07:45");
  assert.equal(scheduled.taskTitle, "Call the plumber");
  assert.equal(scheduled.listTitle, "Household");
  // The row shows the time in 12-hour form by default.
  await app.find([by.css("li[data-testid='todo-item']"), by.text("7:45 AM")]);

  await app.click(by.css("li[data-testid='todo-item'] button[role='checkbox']"));
  await waitFor(async () => (await reminder(id))?.state === "cancelled", {
    message: "ticking the task off did not cancel its reminder",
  });
  // The reminder sync and the file write go out together; the write takes the longer road.
  await waitFor(async () => (await storedLists())?.[0]?.items?.[0]?.checked === true, {
    message: "todos.json never recorded the ticked task",
  });
});
