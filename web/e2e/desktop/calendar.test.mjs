// The calendar in the real program: an event is a note file in the workspace, dated by its
// front matter; renaming it renames the file, and deleting it removes the file.
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { Key, until } from "selenium-webdriver";
import { by, chooseWorkspace, openWithNotesLoaded, tempFolder, usePlumea, waitFor } from "./harness.mjs";

let workspace;

const app = usePlumea(async () => {
  workspace = await tempFolder("calendar");
  return { pick: workspace };
});

/** Whether the browser's own alert or confirm box is open. */
async function alertShown() {
  try {
    await app.driver.wait(until.alertIsPresent(), 300);
    return true;
  } catch {
    return false;
  }
}

/** A button in the open dialog whose heading starts with `title` (it goes on with the date). */
const inDialog = (title, text) => [by.dialog(title, { prefix: true }), by.button(text)];

async function setValue(css, value) {
  await app.evaluate(
    (selector, text) => {
      const input = document.querySelector(selector);
      const proto =
        input instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(proto, "value").set.call(input, text);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    },
    css,
    value,
  );
}

const notesOnDisk = async () => (await readdir(workspace)).filter((name) => name.endsWith(".md")).sort();

test("calendar: add, rename and delete an event as a note file", async () => {
  await app.open("/");
  await chooseWorkspace(app);

  await openWithNotesLoaded(app, "/calendar");
  await app.openUntil(by.button("Add Event"), by.dialog("Add Event for", { prefix: true }));
  await setValue("#event-title", "Dentist");
  await setValue("#event-time", "23:30");
  await setValue("#event-content", "Bring the card");
  await app.click(inDialog("Add Event for", "Add Event"));

  // The event lands in the workspace's root folder, named after its title.
  const added = await waitFor(async () => (await notesOnDisk()).find((name) => name === "Dentist.md"), {
    message: "no note file was written for the event",
  });
  // The file can appear before the dialog's text has reached the store's next write.
  const text = await waitFor(
    async () => {
      const contents = await readFile(path.join(workspace, added), "utf8");
      return /Bring the card/.test(contents) && contents;
    },
    { message: "the event's text never reached its note file" },
  );
  const created = text.match(/^created: *['"]?([^'"\n]+)/m)?.[1];
  assert.ok(created, `no creation time in:\n${text}`);
  const when = new Date(created);
  const today = new Date();
  assert.deepEqual(
    [when.getFullYear(), when.getMonth(), when.getDate(), when.getHours(), when.getMinutes()],
    [today.getFullYear(), today.getMonth(), today.getDate(), 23, 30],
  );
  assert.match(text, /Bring the card/);
  await app.find([by.css("li[data-testid='calendar-event']"), by.text("11:30 PM")]);

  await app.openUntil(by.label("Edit Dentist"), by.dialog("Edit Event for", { prefix: true }));
  await setValue("#edit-event-title", "Dentist visit");
  await app.click(inDialog("Edit Event for", "Save Changes"));
  await waitFor(
    async () => {
      const names = await notesOnDisk();
      return names.includes("Dentist visit.md") && !names.includes("Dentist.md");
    },
    { message: "renaming the event did not rename its note file" },
  );

  // The page asks in its own dialog, never the browser's; its Cancel has the focus, so the
  // keyboard user moves to "Delete" and confirms with Enter.
  const question = by.dialog("Are you sure you want to delete this event?");
  await app.openUntil(by.label("Delete Dentist visit"), question);
  assert.equal(await alertShown(), false, "the browser's own confirm box opened");
  await app.click([question, by.button("Cancel")]);
  await app.gone(question);
  assert.ok((await notesOnDisk()).includes("Dentist visit.md"), "Cancel deleted the event");
  await app.openUntil(by.label("Delete Dentist visit"), question);
  await waitFor(
    async () => (await app.evaluate(() => document.activeElement?.textContent?.trim())) === "Cancel",
    {
      message: "the question did not start on Cancel",
    },
  );
  await app.press(Key.TAB);
  assert.equal(await app.evaluate(() => document.activeElement?.textContent?.trim()), "Delete");
  await app.press(Key.ENTER);
  await waitFor(async () => !(await notesOnDisk()).includes("Dentist visit.md"), {
    message: "deleting the event did not remove its note file",
  });
});
