// Focus return in the real program: a dialog opened and closed by keys alone gives the focus back
// to what opened it, or, when the dialog's action removed that, to its nearest survivor, so the
// next Tab goes on from where the user was instead of the top of the page.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { chooseWorkspace, openWithNotesLoaded, tempFolder, usePlumea, waitFor } from "./harness.mjs";

const today = new Date().toISOString().slice(0, 10);
const task = (id, content) => ({ id, content, checked: false, time: "" });
const seed = {
  "Alpha.md": "# Alpha\nfirst\n",
  "Beta.md": "second\n",
  ".plumea/todos.json": JSON.stringify([
    {
      id: "l1",
      title: "Errands",
      date: today,
      time: "12:00",
      items: [task("i1", "Buy bread"), task("i2", "Post letter")],
    },
    { id: "l2", title: "Garden", date: today, time: "12:00", items: [task("i3", "Water roses")] },
  ]),
  ".plumea/vision-boards.json": JSON.stringify([
    {
      id: "b1",
      name: "Dreams",
      items: [{ id: "t1", type: "text", content: "Sail", position: { x: 100, y: 100 } }],
    },
  ]),
  "data/notes/tags.json": JSON.stringify([
    { id: "1", name: "Personal", color: "#9b87f5" },
    { id: "2", name: "Work", color: "#0EA5E9" },
  ]),
};

let workspace;
const app = usePlumea(async () => {
  workspace = await tempFolder("dialog-focus");
  for (const [name, text] of Object.entries(seed)) {
    await mkdir(path.dirname(path.join(workspace, name)), { recursive: true });
    await writeFile(path.join(workspace, name), text);
  }
  return { pick: workspace };
});

// The accessible name of what has the focus now ("<body>" when nothing does).
const focusedName = () =>
  app.evaluate(() => {
    const active = document.activeElement;
    if (!active || active === document.body) return "<body>";
    // A notes-list row reads as its title (the line under it is the date).
    const text = active.hasAttribute("data-nav-item")
      ? active.querySelector("span")?.textContent
      : active.textContent;
    return (active.getAttribute("aria-label") || text || "").trim().replace(/\s+/g, " ");
  });

// Focuses the first shown element matching `css` whose name is `name`, as Tab would leave it.
async function focusOpener(css, name) {
  await waitFor(
    () =>
      app.evaluate(
        (selector, wanted) => {
          const nameOf = (element) => {
            const text = element.hasAttribute("data-nav-item")
              ? element.querySelector("span")?.textContent
              : element.textContent;
            return (element.getAttribute("aria-label") || text || "").trim().replace(/\s+/g, " ");
          };
          const found = [...document.querySelectorAll(selector)].find(
            (element) => element.getClientRects().length > 0 && nameOf(element) === wanted,
          );
          found?.focus();
          return Boolean(found) && document.activeElement === found;
        },
        css,
        name,
      ),
    { message: `no ${css} named "${name}" took the focus` },
  );
}

// Keys go to whatever has the focus through the driver's input actions (an element's own sendKeys
// would take a focused file field's keys for a file name); a chord, with its modifiers held, goes
// through the focused element.
async function pressKeys(keys) {
  for (const key of keys) {
    if (key.endsWith(Key.NULL)) await app.press(key);
    else await app.driver.actions().sendKeys(key).perform();
  }
}

const dialogOpen = () =>
  app.evaluate(() => Boolean(document.querySelector("[role=dialog], [role=alertdialog]")));

// The board's canvas shows once a board is chosen.
const chooseBoard = { css: "button[aria-pressed]", name: "Dreams" };

// route, what opens (css and name), keys that open, keys that close, the name focused after.
const cases = [
  {
    route: "/todos",
    opener: ["button", "Add List"],
    open: [Key.ENTER],
    close: [Key.ESCAPE],
    expected: "Add List",
  },
  {
    route: "/todos",
    opener: ["button", "Add Item"],
    open: [Key.ENTER],
    close: [Key.ESCAPE],
    expected: "Add Item",
  },
  // The list's row menu (Shift+F10) opens the edit; the menu is gone, so the focus goes to the row.
  {
    route: "/todos",
    opener: ["[data-nav-item]", "Errands"],
    open: [Key.chord(Key.SHIFT, Key.F10), Key.ENTER],
    close: [Key.ESCAPE],
    expected: "Errands",
  },
  {
    route: "/calendar",
    opener: ["button", "Add Event"],
    open: [Key.ENTER],
    close: [Key.ESCAPE],
    expected: "Add Event",
  },
  {
    route: "/vision-board",
    opener: ["button", "New Vision Board"],
    open: [Key.ENTER],
    close: [Key.ESCAPE],
    expected: "New Vision Board",
  },
  {
    route: "/vision-board",
    before: chooseBoard,
    opener: ["button", "Add Text"],
    open: [Key.ENTER],
    close: [Key.ESCAPE],
    expected: "Add Text",
  },
  {
    route: "/vision-board",
    before: chooseBoard,
    opener: ["button", "Add Image"],
    open: [Key.ENTER],
    close: [Key.ESCAPE],
    expected: "Add Image",
  },
  {
    route: "/vision-board",
    before: chooseBoard,
    opener: ["button", "Filter"],
    open: [Key.ENTER],
    close: [Key.ESCAPE],
    expected: "Filter",
  },
  {
    route: "/vision-board",
    before: chooseBoard,
    opener: ["button", 'Set item color for Text card "Sail"'],
    open: [Key.ENTER],
    close: [Key.ESCAPE],
    expected: 'Set item color for Text card "Sail"',
  },
  {
    route: "/tags",
    opener: ["button", "New Tag"],
    open: [Key.ENTER],
    close: [Key.ESCAPE],
    expected: "New Tag",
  },
  {
    route: "/tags",
    opener: ["button", "Edit tag Work"],
    open: [Key.ENTER],
    close: [Key.ESCAPE],
    expected: "Edit tag Work",
  },
  {
    route: "/settings",
    tab: "Tags",
    opener: ["button", "Delete Work"],
    open: [Key.ENTER],
    close: [Key.ESCAPE],
    expected: "Delete Work",
  },
  // Deleting a list from its row menu: the focus goes to the next list's row.
  {
    route: "/todos",
    opener: ["[data-nav-item]", "Errands"],
    open: [Key.chord(Key.SHIFT, Key.F10), Key.ARROW_DOWN, Key.ENTER],
    close: [Key.TAB, Key.ENTER],
    expected: "Garden",
  },
  // The menu item that opened the rename is gone with its menu: the focus goes to the renamed row.
  {
    route: "/",
    opener: ["[data-nav-item]", "Beta"],
    open: [Key.chord(Key.SHIFT, Key.F10), "r", Key.ENTER],
    close: [Key.chord(Key.CONTROL, "a"), "Gamma", Key.ENTER],
    expected: "Gamma",
  },
  // A confirmed delete takes the opener away: the focus goes to the next tag's first control.
  {
    route: "/tags",
    opener: ["button", "Delete tag Personal"],
    open: [Key.ENTER],
    close: [Key.TAB, Key.ENTER],
    expected: "Edit tag Work",
  },
];

test("dialog focus: choose the seeded workspace", async () => {
  await app.open("/");
  await chooseWorkspace(app);
});

for (const row of cases) {
  test(`dialog focus: ${row.route} "${row.opener[1]}" closed by keys gives the focus to "${row.expected}"`, async () => {
    await openWithNotesLoaded(app, row.route);
    if (row.tab) await focusOpener("[role=tab]", row.tab).then(() => app.press(Key.ENTER));
    if (row.before) await focusOpener(row.before.css, row.before.name).then(() => app.press(Key.ENTER));
    await focusOpener(...row.opener);
    await pressKeys(row.open);
    await waitFor(dialogOpen, { message: "the dialog did not open" });
    await waitFor(async () => (await focusedName()) !== row.opener[1], {
      message: "the dialog took no focus",
    });
    await pressKeys(row.close);
    await waitFor(async () => !(await dialogOpen()), { message: "the dialog did not close" });
    const name = await waitFor(
      async () => {
        const now = await focusedName();
        return now === row.expected && now;
      },
      { timeout: 5_000, message: "the focus did not come back" },
    ).catch(async () => focusedName());
    assert.equal(name, row.expected);
  });
}
