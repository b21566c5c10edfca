// Editing comfort in the real program: the note's text stays readable under the find bar's
// marks, toolbar changes are undone with the field's own undo, the keyboard reaches the
// editor, and a board picture that cannot load shows the program's own substitute.
import assert from "node:assert/strict";
import { utimes, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { findTextContrast } from "../shared/readability.mjs";
import { by, openWithNotesLoaded, PAGE_ORIGIN, tempFolder, usePlumea, waitFor } from "./harness.mjs";

let workspace;

const app = usePlumea(async () => {
  workspace = await tempFolder("editing");
  await writeFile(path.join(workspace, "Plan.md"), "alpha beta gamma\nbeta again and beta\n");
  await writeFile(path.join(workspace, "Draft.md"), "make it bold\nsecond line\n");
  // The list draws the newest notes first, a page at a time: the 300 fillers are older, one
  // second apart, so the two notes the cases open come first and "Note 299" right after them.
  const fillersFrom = Date.now() - 3_600_000;
  for (let index = 0; index < 300; index++) {
    const file = path.join(workspace, `Note ${String(index).padStart(3, "0")}.md`);
    const time = new Date(fillersFrom + index * 1000);
    await writeFile(file, `text ${index}\n`);
    await utimes(file, time, time);
  }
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

async function openNote(title) {
  await app.click(by.note(title));
  await app.find(editor);
}

function storeTheme(mode) {
  return app.evaluate(
    (chosen) =>
      localStorage.setItem(
        "plumea-theme-settings",
        JSON.stringify({
          mode: chosen,
          accentColor: "pink",
          animations: false,
          fontSize: "medium",
          fontFamily: "inter",
        }),
      ),
    mode,
  );
}

for (const mode of ["midnight", "light"]) {
  test(`the note's text stays readable under the find bar's marks (${mode})`, async () => {
    await storeTheme(mode);
    await openWithNotesLoaded(app, "/");
    await openNote("Plan");
    await app.type(editor, Key.chord(Key.CONTROL, "f"));
    await app.type(by.label("Find text"), "beta");
    // The field's own letters turn transparent as the marks appear (a colour change may still be
    // under way for a frame): wait for that, then read how the text shows.
    const seen = await waitFor(
      async () => {
        const probe = await app.evaluate(findTextContrast);
        return probe?.fieldTextAlpha === 0 ? probe : null;
      },
      { message: "the marks never showed with the field's own text hidden" },
    );
    assert.equal(seen.marks.length, 3);
    assert.ok(seen.text >= 4.5, `the text around the matches has a contrast of ${seen.text}`);
    for (const [index, value] of seen.marks.entries()) {
      assert.ok(value >= 4.5, `match ${index + 1} has a contrast of ${value}`);
    }
    await app.click(by.label("Close find and replace"));
    await waitFor(async () => (await app.evaluate(findTextContrast)) === null, {
      message: "the marks stayed after the bar closed",
    });
  });
}

/** Selects the first `text` in the note's text area. */
function selectInEditor(text) {
  return app.evaluate((wanted) => {
    const area = document.querySelector("textarea[aria-label='Note content']");
    const start = area.value.indexOf(wanted);
    area.focus();
    area.setSelectionRange(start, start + wanted.length);
  }, text);
}

function editorBecomes(expected) {
  return waitFor(async () => (await app.value(editor)) === expected, {
    timeout: 10_000,
    message: `the note's text never became ${JSON.stringify(expected)}`,
  }).catch(async (error) => {
    error.message += `; it is ${JSON.stringify(await app.value(editor))}`;
    throw error;
  });
}

/**
 * Opens `menu` and chooses `item` until the note's text turns from `before` into `after`,
 * after `prepare` (a selection, say) each time. A choice whose click landed as the menu
 * redrew never reaches the page and leaves the text as it was: only then is it made again,
 * so an edit or an undo is never done twice.
 */
async function chooseUntilText(menu, item, before, after, prepare = async () => undefined) {
  await waitFor(
    async () => {
      if ((await app.value(editor)) === before) {
        await prepare();
        await app.openAndChoose(menu, item);
        await app.press(Key.ESCAPE);
      }
      return waitFor(async () => (await app.value(editor)) === after, { timeout: 3_000 }).catch(() => false);
    },
    { timeout: 20_000, message: `the menu never turned the note's text into ${JSON.stringify(after)}` },
  ).catch(async (error) => {
    error.message += `; it is ${JSON.stringify(await app.value(editor))}`;
    throw error;
  });
}

const undoFromMenu = (before, after) =>
  chooseUntilText(
    by.menu("Edit"),
    by.xpath("//*[@role='menuitem'][starts-with(normalize-space(), 'Undo')]"),
    before,
    after,
  );

test("toolbar changes are undone with Edit > Undo", async () => {
  await openWithNotesLoaded(app, "/");
  await openNote("Draft");
  await selectInEditor("bold");
  await app.click(by.label("Bold"));
  await editorBecomes("make it **bold**\nsecond line\n");
  // The menu's undo is what this case proves reaches the field's history; the keys that run the
  // same command (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y) are pressed in keyboard-editing.test.mjs.
  await undoFromMenu("make it **bold**\nsecond line\n", "make it bold\nsecond line\n");

  await chooseUntilText(
    by.label("Block style"),
    by.menuItem("Bulleted list"),
    "make it bold\nsecond line\n",
    "make it bold\n- second line\n",
    () => selectInEditor("second"),
  );
  await undoFromMenu("make it bold\n- second line\n", "make it bold\nsecond line\n");
});

const focusedName = () =>
  app.evaluate(() => {
    const element = document.activeElement;
    return element?.getAttribute("aria-label") || element?.textContent?.trim() || element?.tagName;
  });

test("from the top, the keyboard reaches the editor in a few presses with 300 notes", async () => {
  await openWithNotesLoaded(app, "/");
  await app.find(by.note("Note 299"));
  await app.press(Key.TAB);
  assert.equal(await focusedName(), "Skip to editor");
  await openNote("Plan");

  await app.evaluate(() => document.querySelector("a[href='#main-content']").focus());
  await app.press(Key.ENTER);
  assert.equal(await focusedName(), "Note content");

  await app.evaluate(() => document.querySelector("a[href='#main-content']").focus());
  let presses = 0;
  while ((await focusedName()) !== "Note content" && presses < 200) {
    await app.press(Key.TAB);
    presses++;
  }
  assert.ok(presses <= 50, `${presses} Tab presses to reach the note's text`);

  await app.chooseFromMenu("File", "New Note");
  await waitFor(async () => (await focusedName()) === "Note title", {
    message: "New Note left the cursor elsewhere",
  });
});

test("a board picture that cannot load shows the program's own substitute", async () => {
  await app.open("/vision-board");
  await app.click(by.button("Add Image"));
  // Nothing listens on the discard port: the picture fails at once.
  await app.type(by.css("input[placeholder='Enter image URL...']"), "http://127.0.0.1:9/gone.png");
  await app.click([by.css("[role=dialog]"), by.button("Add")]);
  const shown = await waitFor(
    () =>
      app.evaluate(() => {
        const img = document.querySelector("[data-board-item] img");
        return img?.complete && img.naturalWidth > 0
          ? { src: img.currentSrc || img.src, width: img.naturalWidth, height: img.naturalHeight }
          : null;
      }),
    { message: "the substitute picture never loaded" },
  );
  assert.equal(new URL(shown.src).origin, new URL(PAGE_ORIGIN).origin);
  // WebKit scales a picture's natural size with the display's text scale: the shape is what holds.
  assert.equal(shown.width * 3, shown.height * 4, `the picture is ${shown.width} × ${shown.height}`);
  const served = await app.evaluate(async (src) => {
    const reply = await fetch(src);
    return { status: reply.status, type: reply.headers.get("content-type"), text: await reply.text() };
  }, shown.src);
  assert.equal(served.status, 200);
  assert.match(served.type, /^image\/svg\+xml/);
  assert.match(served.text, /width="200" height="150"/);
  assert.match(served.text, />Image Error</);
});
