// A workspace kept in step with another device by a sync engine, in the real program: files
// the engine replaces under the running page keep the other device's work.
import assert from "node:assert/strict";
import { readFile, rename, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { by, chooseWorkspace, openWithNotesLoaded, tempFolder, usePlumea, waitFor } from "./harness.mjs";

let workspace;

const app = usePlumea(async () => {
  workspace = await tempFolder("sync");
  return {
    pick: workspace,
    prepare: async (started) => {
      await started.open("/");
      await chooseWorkspace(started);
    },
  };
});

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
  await app.openUntil(by.button("Add List"), by.id("list-title"));
  await app.type(by.id("list-title"), title);
  await app.click([by.dialog("New To-Do List"), by.button("Create")]);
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
