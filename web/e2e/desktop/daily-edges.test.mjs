// Small things a daily user meets in the real program, with real keys and clicks: times typed
// as a person types them, Settings opened with no history behind it, a row's actions button
// next to the list's scroll bar, and a workspace nested deeper than the scan reads.
import assert from "node:assert/strict";
import { mkdir, readFile, readdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import {
  by,
  chooseWorkspace,
  openWithNotesLoaded,
  scrollNotesListTo,
  tempFolder,
  usePlumea,
  waitFor,
} from "./harness.mjs";

const DEEP = Array.from({ length: 13 }, (_, level) => `level${level + 1}`).join("/");
const ROW_COUNT = 60;
let workspace;

const app = usePlumea(async () => {
  workspace = await tempFolder("daily-edges");
  // Enough notes that the list scrolls, so its scroll bar stands beside the rows' buttons.
  for (let index = 1; index <= ROW_COUNT; index += 1)
    await writeFile(path.join(workspace, `Note ${String(index).padStart(2, "0")}.md`), `Body ${index}\n`);
  await mkdir(path.join(workspace, DEEP), { recursive: true });
  await writeFile(path.join(workspace, DEEP, "Buried.md"), "Too deep to be scanned\n");
  return { pick: workspace };
});

const CTRL = Key.CONTROL;
const NOTE_01 = "[data-note='Note 01.md']";

const storedLists = async () =>
  JSON.parse(await readFile(path.join(workspace, ".plumea", "todos.json"), "utf8").catch(() => "null"));

/** Replaces a field's text with real keys: select all, then type (or erase). */
async function typeOver(target, text) {
  await app.click(target);
  await app.press(Key.chord(CTRL, "a"));
  await app.press(text === "" ? Key.BACK_SPACE : text);
}

let opened = false;
async function openWorkspace(route) {
  if (!opened) {
    await app.open("/");
    await chooseWorkspace(app);
    opened = true;
  }
  await openWithNotesLoaded(app, route);
}

test("to-do times are read as typed: 1346 and 1530, a cleared field is noon, a bad one says so", async () => {
  await openWorkspace("/todos");
  await app.openUntil(by.button("Add List"), by.id("list-title"));
  await app.type(by.id("list-title"), "Errands");
  await app.click([by.dialog("New To-Do List"), by.button("Create")]);

  const addItem = async (content, time) => {
    await app.openUntil(by.button("Add Item"), by.id("item-content"));
    await app.type(by.id("item-content"), content);
    await typeOver(by.id("item-time"), time);
    await app.click([by.dialog("Add Item"), by.button("Add Item")]);
  };
  await addItem("Post", "1346");
  await app.gone(by.dialog("Add Item"));
  await addItem("Bank", "1530");
  await app.gone(by.dialog("Add Item"));
  await addItem("Shop", "");
  await app.gone(by.dialog("Add Item"));
  await waitFor(
    async () => {
      const items = (await storedLists())?.[0]?.items ?? [];
      return items.length === 3 && items;
    },
    { message: "todos.json did not get the three tasks" },
  ).then((items) =>
    assert.deepEqual(
      items.map((item) => [item.content, item.time]),
      [
        ["Post", "13:46"],
        ["Bank", "15:30"],
        ["Shop", "12:00"],
      ],
    ),
  );

  await addItem("Late", "2561");
  const message = await app.text([by.dialog("Add Item"), by.css("[role=alert]")]);
  assert.equal(message, '"2561" is not a time Plumea can read. Type it as HH:MM, such as 13:46.');
  assert.equal(await app.evaluate(() => document.activeElement?.id), "item-time");
  await app.press(Key.chord(CTRL, "a"));
  await app.press("0915");
  await app.press(Key.ENTER);
  await app.gone(by.dialog("Add Item"));
  await waitFor(async () => (await storedLists())?.[0]?.items?.[3]?.time === "09:15", {
    message: "the corrected time never reached todos.json",
  });
});

test("a calendar event typed as 1530 is at 15:30, and a cleared time is midnight", async () => {
  await openWorkspace("/calendar");
  const addEvent = async (title, time) => {
    await app.openUntil(by.button("Add Event"), by.id("event-title"));
    await app.type(by.id("event-title"), title);
    await typeOver(by.id("event-time"), time);
    await app.click([by.dialog("Add Event for", { prefix: true }), by.button("Add Event")]);
    await app.gone(by.dialog("Add Event for", { prefix: true }));
  };
  await addEvent("Dentist", "1530");
  await addEvent("Midnight", "");
  const createdOf = async (name) => {
    const text = await waitFor(
      async () => (await readdir(workspace)).includes(name) && readFile(path.join(workspace, name), "utf8"),
      { message: `${name} was not written` },
    );
    const when = new Date(text.match(/^created: *['"]?([^'"\n]+)/m)?.[1]);
    return [when.getHours(), when.getMinutes()];
  };
  assert.deepEqual(await createdOf("Dentist.md"), [15, 30]);
  assert.deepEqual(await createdOf("Midnight.md"), [0, 0]);
  const card = by.xpath("//li[@data-testid='calendar-event'][.//h3[normalize-space()='Dentist']]//p");
  assert.equal(await app.text(card), "3:30 PM");
});

test("Settings opened with no history behind it goes to the notes on Go back and on Close", async () => {
  await openWorkspace("/");
  for (const button of ["Go back", "Close settings"]) {
    // What the program does after its web process ends: it loads the page's address afresh.
    await app.open("/settings");
    await app.click(by.label(button));
    await waitFor(() => app.evaluate(() => location.pathname === "/"), {
      message: `${button} did not leave Settings`,
    });
    await scrollNotesListTo(app, NOTE_01);
    await app.find(by.note("Note 01"));
  }
});

test("the rows' actions buttons open their menus when clicked at their right edge, beside the scroll bar", async () => {
  await openWorkspace("/");
  for (const [button, item] of [
    ["Actions for Note 01", "Rename"],
    ["Folder actions for level1", "New note here"],
  ]) {
    await scrollNotesListTo(app, `[aria-label="${button}"]`);
    const scrolls = await app.evaluate((label) => {
      const button = document.querySelector(`[aria-label="${label}"]`);
      button.scrollIntoView({ block: "center" });
      const list = button.closest(".overflow-y-auto");
      return list.scrollHeight > list.clientHeight;
    }, button);
    assert.ok(scrolls, "the list does not scroll, so it has no scroll bar");
    // Two pixels in from the button's right edge: the half that sat under the scroll bar.
    const target = await app.driver.findElement(by.label(button));
    const { width } = await target.getRect();
    await app.driver
      .actions()
      .move({ origin: target, x: Math.floor(width / 2) - 2, y: 0 })
      .click()
      .perform();
    await app.find(by.menuItem(item));
    await app.press(Key.ESCAPE);
    await app.gone(by.menuItem(item));
  }
});

test("a folder nested deeper than the scan reads says so under the tree", async () => {
  await openWorkspace("/");
  const notice = await app.text(by.xpath("//p[@role='status'][contains(., 'nests deeper')]"));
  assert.equal(notice, "This folder nests deeper than Plumea scans. Some directories were skipped.");
  await scrollNotesListTo(app, NOTE_01);
  await app.find(by.note("Note 01"));
});
