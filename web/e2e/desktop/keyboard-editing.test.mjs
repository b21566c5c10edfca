// The keyboard in the real program, by real key presses: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and
// redo in the page's text fields (the web view binds none of them itself), toolbar edits included;
// every page's skip link; Ctrl+J moves the focus into the assistant panel and back out.
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { by, openWithNotesLoaded, tempFolder, usePlumea, waitFor } from "./harness.mjs";

let workspace;

const app = usePlumea(async () => {
  workspace = await tempFolder("keyboard-editing");
  await writeFile(path.join(workspace, "Plan.md"), "alpha\n");
  await writeFile(path.join(workspace, "Draft.md"), "make it bold\n");
  return {
    pick: workspace,
    prepare: async (started) => {
      await started.open("/");
      await started.chooseFromMenu("File", "Choose Workspace...");
      await started.press(Key.ESCAPE);
      await started.find(by.note("Plan"), { timeout: 60_000 });
    },
  };
});

const editor = by.label("Note content");
const undo = Key.chord(Key.CONTROL, "z");
const redoShift = Key.chord(Key.CONTROL, Key.SHIFT, "z");
const redoY = Key.chord(Key.CONTROL, "y");

async function openNote(title) {
  await app.click(by.note(title));
  await app.find(editor);
}

function becomes(target, expected) {
  return waitFor(async () => (await app.value(target)) === expected, {
    timeout: 10_000,
    message: `the field never held ${JSON.stringify(expected)}`,
  }).catch(async (error) => {
    error.message += `; it holds ${JSON.stringify(await app.value(target))}`;
    throw error;
  });
}

// Each field: its page (Settings draws no application frame), how to reach it, and what is typed
// at its end.
const fields = [
  { name: "Note content", route: "/", target: editor, note: "Plan", typed: " more" },
  { name: "Note title", route: "/", target: by.label("Note title"), note: "Plan", typed: "X" },
  { name: "Search notes", route: "/", target: by.css("input[aria-label='Search notes']"), typed: "zeta" },
  {
    name: "Settings' tag name",
    route: "/settings",
    tab: "Tags",
    target: by.id("new-tag-name"),
    typed: "Trips",
  },
];

for (const field of fields) {
  test(`undo keys: Ctrl+Z takes back typing in ${field.name}, Ctrl+Shift+Z and Ctrl+Y bring it back`, async () => {
    await openWithNotesLoaded(app, field.route);
    if (field.note) await openNote(field.note);
    if (field.tab) await app.click(by.tab(field.tab));
    const before = (await app.value(field.target)) ?? "";
    await app.typeAtEnd(field.target, field.typed);
    await becomes(field.target, before + field.typed);
    await app.press(undo);
    await becomes(field.target, before);
    await app.press(redoShift);
    await becomes(field.target, before + field.typed);
    await app.press(undo);
    await becomes(field.target, before);
    await app.press(redoY);
    await becomes(field.target, before + field.typed);
    // Leave the note as it was for the cases after this one.
    await app.press(undo);
    await becomes(field.target, before);
  });
}

test("undo keys: Ctrl+Z takes back a toolbar edit", async () => {
  await openWithNotesLoaded(app, "/");
  await openNote("Draft");
  await app.evaluate(() => {
    const area = document.querySelector("textarea[aria-label='Note content']");
    const start = area.value.indexOf("bold");
    area.focus();
    area.setSelectionRange(start, start + 4);
  });
  await app.click(by.label("Bold"));
  await becomes(editor, "make it **bold**\n");
  assert.equal(await app.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Note content");
  await app.press(undo);
  await becomes(editor, "make it bold\n");
  await app.press(redoY);
  await becomes(editor, "make it **bold**\n");
});

const activeDescription = () =>
  app.evaluate(() => {
    const active = document.activeElement;
    return {
      text: (active?.getAttribute("aria-label") || active?.textContent || "").trim(),
      tag: active?.tagName.toLowerCase(),
      inMain: Boolean(active?.closest("#main-content")),
    };
  });

// Every page: its first Tab stop skips to the content (second on the note pages, after "Skip to
// editor"), and Enter on it puts the focus in the page's main region.
const skipRoutes = [
  { route: "/", before: ["Skip to editor"] },
  { route: "/todos", before: [] },
  { route: "/calendar", before: [] },
  { route: "/vision-board", before: [] },
  { route: "/constellations", before: [] },
  { route: "/tags", before: [] },
  { route: "/markdown-cheatsheet", before: [] },
  { route: "/settings", before: [] },
];

for (const { route, before } of skipRoutes) {
  test(`skip links: Tab on ${route} reaches "Skip to content", Enter moves into the main region`, async () => {
    await openWithNotesLoaded(app, route);
    await app.evaluate(() => document.activeElement?.blur());
    for (const name of [...before, "Skip to content"]) {
      await app.press(Key.TAB);
      assert.equal((await activeDescription()).text, name);
    }
    await app.press(Key.ENTER);
    await waitFor(async () => (await activeDescription()).inMain, {
      message: "the focus did not move into main",
    });
  });
}

test("Ctrl+J without a key puts the focus on the assistant panel, and Ctrl+J again gives it back", async () => {
  await openWithNotesLoaded(app, "/");
  await app.evaluate(() => localStorage.setItem("plumea-ai-panel-open", "false"));
  await openWithNotesLoaded(app, "/");
  const search = by.css("input[aria-label='Search notes']");
  await app.click(search);
  await app.press(Key.chord(Key.CONTROL, "j"));
  await waitFor(
    async () =>
      (await activeDescription()).text === "Assistant" && (await activeDescription()).tag === "aside",
    {
      message: "the panel did not take the focus",
    },
  );
  await app.press(Key.chord(Key.CONTROL, "j"));
  await waitFor(async () => (await activeDescription()).text === "Search notes", {
    message: "the focus did not come back to the search field",
  });
});
