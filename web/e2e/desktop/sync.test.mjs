// A workspace kept in step with another device by a sync engine, in the real program: files
// the engine replaces under the running page keep the other device's work.
import assert from "node:assert/strict";
import { mkdtemp, readFile, realpath, rename, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { openWithNotesLoaded, startPlumea, waitFor } from "./harness.mjs";

let workspace;
let app;

before(
  async () => {
    workspace = await realpath(await mkdtemp(path.join(os.tmpdir(), "plumea-sync-")));
    app = await startPlumea({ pick: workspace });
    await app.open("/");
    await click(By.xpath("//*[@role='menubar']//*[normalize-space()='File']"));
    await click(By.xpath("//*[@role='menuitem'][normalize-space()='Choose Workspace...']"));
    await app.driver.findElement(By.css("body")).sendKeys(Key.ESCAPE);
    await waitFor(() => app.evaluate(() => localStorage.getItem("plumea-workspace-path")), {
      message: "the workspace was not chosen",
    });
  },
  { timeout: 90_000 },
);

after(async () => {
  await app?.close();
  await rm(workspace, { recursive: true, force: true });
});

const literal = (text) => `'${text}'`;
const button = (text) => By.xpath(`//button[normalize-space()=${literal(text)}]`);
const inDialog = (title, locator) =>
  By.xpath(`//*[@role='dialog'][.//h2[normalize-space()=${literal(title)}]]${locator}`);

async function element(locator, timeout = 10_000) {
  const found = await app.driver.wait(until.elementLocated(locator), timeout);
  await app.driver.wait(until.elementIsVisible(found), timeout);
  return found;
}
async function click(locator) {
  await (await element(locator)).click();
}

/** Replaces a file the way a sync engine does: a temporary file renamed over it. */
async function replaceFromOutside(file, text) {
  const temporary = path.join(path.dirname(file), `.syncthing.${path.basename(file)}.tmp`);
  await writeFile(temporary, text);
  await rename(temporary, file);
}

const todosFile = () => path.join(workspace, ".plumea", "todos.json");
const storedLists = async () => JSON.parse(await readFile(todosFile(), "utf8").catch(() => "null"));
const titles = (lists) => (lists ?? []).map((list) => list.title).sort();

async function addList(title) {
  await click(button("Add List"));
  await (await element(By.id("list-title"))).sendKeys(title);
  await click(inDialog("New To-Do List", "//button[normalize-space()='Create']"));
}

test("sync: a to-do list the other device added stays when this side adds one", async () => {
  await openWithNotesLoaded(app, "/todos");
  await addList("Here first");
  const [first] = await waitFor(async () => (await storedLists())?.length === 1 && storedLists(), {
    message: "todos.json did not get the first list",
  });
  assert.equal(first.title, "Here first");

  const fromOtherDevice = {
    id: "other-device-list",
    title: "From the laptop",
    date: first.date,
    time: "",
    items: [],
  };
  await replaceFromOutside(todosFile(), JSON.stringify([first, fromOtherDevice], null, 2));

  await addList("Here second");
  const lists = await waitFor(async () => (await storedLists())?.length === 3 && storedLists(), {
    message: "todos.json does not hold the outside list beside both local ones",
  });
  assert.deepEqual(titles(lists), ["From the laptop", "Here first", "Here second"]);
  assert.deepEqual(
    lists.find((list) => list.id === "other-device-list"),
    fromOtherDevice,
  );
});
