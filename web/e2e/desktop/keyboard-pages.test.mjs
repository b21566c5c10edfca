// The pages by keyboard alone in the real program: every step under test is a real key press
// (the driver's keys through WebKit), and the files the pages write show what the keys did.
import assert from "node:assert/strict";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { by, chooseWorkspace, openWithNotesLoaded, tempFolder, usePlumea, waitFor } from "./harness.mjs";

let workspace;

const TODAY = new Date().toISOString().slice(0, 10);
const TODOS = [
  {
    id: "list-errands",
    title: "Errands",
    date: TODAY,
    time: "12:00",
    items: [
      {
        id: "post",
        content: "Post",
        checked: false,
        time: "14:30",
        subItems: [{ id: "stamps", content: "Buy stamps", checked: false, time: "", subItems: [] }],
      },
      { id: "bank", content: "Bank", checked: false, time: "10:00", subItems: [] },
    ],
  },
  { id: "list-home", title: "Home", date: TODAY, time: "12:00", items: [] },
];
const BOARDS = [
  {
    id: "1",
    name: "My Vision Board",
    items: [
      {
        id: "card",
        type: "text",
        content: "Run a marathon\nin spring",
        position: { x: 100, y: 100 },
        size: { width: 280, height: 180 },
      },
    ],
  },
];

const app = usePlumea(async () => {
  workspace = await tempFolder("keyboard-pages");
  await mkdir(path.join(workspace, ".plumea"), { recursive: true });
  await writeFile(path.join(workspace, ".plumea", "todos.json"), JSON.stringify(TODOS));
  await writeFile(path.join(workspace, ".plumea", "vision-boards.json"), JSON.stringify(BOARDS));
  await writeFile(path.join(workspace, "Welcome.md"), "# Welcome\n");
  await mkdir(path.join(workspace, "Projects"), { recursive: true });
  await writeFile(path.join(workspace, "Projects", "Roadmap.md"), "The roadmap for spring\n");
  return {
    pick: workspace,
    prepare: async (started) => {
      await started.open("/");
      await chooseWorkspace(started);
    },
  };
});

const stored = async (name) =>
  JSON.parse(await readFile(path.join(workspace, ".plumea", name), "utf8").catch(() => "null"));

/** The focused element's name as a screen reader would start it: its label, else its text. */
const focusedName = () =>
  app.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return "<body>";
    const labelledBy = element.getAttribute("aria-labelledby");
    const byId = labelledBy ? document.getElementById(labelledBy)?.textContent : null;
    const byFor = element.id ? document.querySelector(`label[for="${element.id}"]`)?.textContent : null;
    // Its text without the parts hidden from screen readers.
    const spoken = element.cloneNode(true);
    for (const hidden of spoken.querySelectorAll("[aria-hidden='true']")) hidden.remove();
    const name = (element.getAttribute("aria-label") ?? byId ?? byFor ?? spoken.textContent ?? "").trim();
    return name || `<${element.getAttribute("role") ?? element.tagName.toLowerCase()}>`;
  });

/**
 * Puts the focus by code on the first element matching `selector` (whose text is `text`, when
 * given): the place a user would have reached before the step under test.
 */
const focusOn = (selector, text = null) =>
  waitFor(
    () =>
      app.evaluate(
        (css, wanted) => {
          const element = [...document.querySelectorAll(css)].find(
            (candidate) => wanted === null || candidate.textContent.trim() === wanted,
          );
          element?.focus();
          return element !== undefined && document.activeElement === element;
        },
        selector,
        text,
      ),
    { message: `${selector} ${text ?? ""} took no focus` },
  );

async function pressUntilFocused(key, name, { max = 30 } = {}) {
  const seen = [];
  for (let step = 0; step < max; step++) {
    await app.press(key);
    const now = await focusedName();
    seen.push(now);
    if (now === name) return seen;
  }
  assert.fail(`${name} was never focused; the stops were ${JSON.stringify(seen)}`);
}

test("todos: the lists and the tasks are one tab stop each, arrows, Shift+F10 and Space work, Escape closes the month first", async () => {
  await openWithNotesLoaded(app, "/todos");
  await app.find(by.button("Add List"));
  await focusOn("button", "Add List");

  // From "Add List": one stop for all lists, then the task pane's controls, one stop for all tasks.
  const stops = await pressUntilFocused(Key.TAB, "Bank");
  assert.match(stops[0], /^Errands/);
  // (The divider between the panes is a stop of its own: it resizes them.)
  assert.deepEqual(stops.slice(1), ["<separator>", "12h", "Add Item", "Bank"]);

  await app.press(Key.ARROW_DOWN);
  assert.equal(await focusedName(), "Post");
  await app.press(Key.ARROW_RIGHT);
  await app.find(by.label("Buy stamps"));
  await app.press(Key.ARROW_RIGHT);
  assert.equal(await focusedName(), "Buy stamps");
  await app.press(Key.ARROW_LEFT);
  assert.equal(await focusedName(), "Post");

  // Space ticks the task, and the file says so.
  await app.press(Key.SPACE);
  await waitFor(
    async () => (await stored("todos.json"))?.[0].items.find((item) => item.id === "post")?.checked === true,
    {
      message: "Space did not write the ticked task to todos.json",
    },
  );

  // Shift+F10 opens the row's menu; Escape gives the focus back to the row.
  await app.press(Key.SHIFT, Key.F10);
  await app.find(by.menuItem("Enable reminder"));
  await app.press(Key.ESCAPE);
  await app.gone(by.css("[role='menu']"));
  await waitFor(async () => (await focusedName()) === "Post", {
    message: "the menu left the focus off the row",
  });

  // Escape in the list dialog's month closes only the month; a second one the dialog.
  await focusOn("button", "Add List");
  await app.press(Key.ENTER);
  await app.find(by.dialog("New To-Do List"));
  await focusOn("#list-date");
  await app.press(Key.ENTER);
  await app.find([by.dialog("New To-Do List"), by.css("table")]);
  await app.press(Key.ESCAPE);
  await app.gone([by.dialog("New To-Do List"), by.css("table")]);
  assert.equal(await app.present(by.dialog("New To-Do List")), true);
  assert.equal(await app.evaluate(() => document.activeElement?.id), "list-date");
  await app.press(Key.ESCAPE);
  await app.gone(by.dialog("New To-Do List"));
});

test("vision board: Tab reaches the card, arrows move it, the resize handle takes arrows, and the file follows", async () => {
  await openWithNotesLoaded(app, "/vision-board");
  const card = 'Text card "Run a marathon"';
  await app.find(by.label(card));
  await focusOn("button", "Add Image");
  await pressUntilFocused(Key.TAB, card);

  await app.press(Key.ARROW_RIGHT);
  await app.press(Key.ARROW_RIGHT);
  await app.press(Key.ARROW_RIGHT);
  await app.press(Key.SHIFT, Key.ARROW_DOWN);
  await waitFor(
    async () => {
      const [item] = (await stored("vision-boards.json"))?.[0]?.items ?? [];
      return item?.position.x === 130 && item.position.y === 150;
    },
    { message: "the arrow keys did not move the card to 130, 150 in vision-boards.json" },
  );

  await pressUntilFocused(Key.TAB, `Resize ${card}`, { max: 6 });
  await app.press(Key.ARROW_LEFT);
  await waitFor(async () => (await stored("vision-boards.json"))?.[0]?.items?.[0]?.size?.width === 270, {
    message: "ArrowLeft on the resize handle did not narrow the card by 10 in vision-boards.json",
  });
  const [item] = (await stored("vision-boards.json"))[0].items;
  assert.deepEqual(item.position, { x: 130, y: 150 });
  assert.equal(item.size.height, 180);
});

test("constellations: Tab from the threshold lands in the list, arrows reach a note in a sub-folder, Enter opens it", async () => {
  await openWithNotesLoaded(app, "/constellations");
  // The map and its list are laid out after the page's first frame, afresh once the notes are in.
  await app.find(by.css("[data-constellation-area][aria-busy='false']"));
  await app.find(by.css("nav[aria-labelledby] [data-nav-item]"));
  await focusOn("#similarity-threshold");
  await app.press(Key.TAB);
  assert.match(await focusedName(), /^Personal, \d+ notes?$/);
  await app.press(Key.END);
  assert.match(await focusedName(), /^Notes without tags, 2 notes$/);
  await app.press(Key.ARROW_RIGHT);
  await app.find(by.button("Roadmap"));
  await app.press(Key.ARROW_RIGHT);
  // The untagged notes come in the store's order: Welcome may be listed first.
  if ((await focusedName()) !== "Roadmap") await app.press(Key.ARROW_DOWN);
  assert.equal(await focusedName(), "Roadmap");
  await app.press(Key.ENTER);
  await waitFor(
    () => app.evaluate(() => decodeURIComponent(location.pathname) === "/note/Projects/Roadmap.md"),
    { message: "Enter on the listed note did not open it" },
  );
  await app.find(by.css("textarea[aria-label='Note content']"));
  assert.match(await app.value(by.css("textarea[aria-label='Note content']")), /^The roadmap for spring/);
});
