// Large replies in the real program: a reply of a quarter megabyte or more reaches the page
// through one fetch of its own origin instead of the message reply, and the caller reads
// exactly what a direct reply would have carried.
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import path from "node:path";
import { describe, test } from "node:test";
import { tempFolder, usePlumea } from "./harness.mjs";

const picked = await tempFolder("large-replies");
const app = usePlumea({ pick: picked });

async function ok(name, args) {
  const reply = await app.invoke(name, args);
  assert.equal(reply.ok, true, `${name} failed: ${JSON.stringify(reply.error)}`);
  return reply.value;
}

// Calls `name` from the page and tells what came back, and the start of each answer the
// page's bridge saw meanwhile (the page world sees every reply it settles).
function callWatched(name, args) {
  return app.driver.executeAsyncScript(
    `const [name, args, done] = arguments;
     const answers = [];
     const onReply = (event) => answers.push(String(event.detail).slice(0, 40));
     document.addEventListener("plumea-bridge:reply", onReply);
     window.__plumeaShell.invoke(name, args).then(
       (value) => ({ ok: true, value }),
       (error) => ({ ok: false, error: String(error) }),
     ).then((outcome) => {
       document.removeEventListener("plumea-bridge:reply", onReply);
       done({ ...outcome, answers });
     });`,
    name,
    args,
  );
}

// Text with every kind of character a reply escapes or a decoder could split.
function mixedText(bytes) {
  const piece = 'plain ascii, é è à, 😀 emoji, "quotes" \\ back\\slash, \u2028 line sep, tab\t, newline\n';
  return piece.repeat(Math.ceil(bytes / Buffer.byteLength(piece))).slice(0, bytes);
}

function reminderItems(count) {
  return Array.from({ length: count }, (_, i) => ({
    listId: `list-${Math.floor(i / 100)}`,
    listTitle: `List ${Math.floor(i / 100)}`,
    listDate: `2099-0${1 + (i % 9)}-1${i % 10}`,
    taskId: `task-${i}`,
    taskTitle: `Task ${i} — ünïcödé 😀`,
    taskTime: `${String(i % 24).padStart(2, "0")}:30`,
    checked: false,
    reminderEnabled: true,
  }));
}

describe("large replies", () => {
  test("a large file read and a large reminder sync arrive whole through one fetch each", async () => {
    await app.open("/");
    const chosen = await ok("shell.dialog.open", { directory: true, multiple: false, recursive: false });
    await ok("approve_workspace", { path: chosen });

    const text = mixedText(700_000);
    const file = path.join(picked, "large.md");
    await writeFile(file, text);
    const read = await callWatched("shell.fs.read_text_file", { path: file });
    assert.equal(read.ok, true, read.error);
    assert.equal(read.value === text, true, "the text read differs from the file");
    // The page world only ever sees whole replies, never where one waited.
    assert.equal(read.answers.filter((answer) => /^\{"id":\d+,"ok":true,"value":"plain/.test(answer)).length, 1);
    assert.deepEqual(read.answers.filter((answer) => answer.includes('"via"')), []);

    const items = reminderItems(3_000);
    const synced = await callWatched("sync_todo_reminders", { items });
    assert.equal(synced.ok, true, synced.error);
    assert.equal(synced.value.length, items.length);
    assert.deepEqual(
      synced.value.map((record) => [record.taskId, record.taskTitle]),
      items.map((item) => [item.taskId, item.taskTitle]),
    );
    // The records the engine now holds, read again, are the same.
    const records = await callWatched("get_reminder_records", {});
    assert.deepEqual(records.value, synced.value);
  });

  test("replies on either side of the size where fetching starts read the same", async () => {
    for (const bytes of [10_000, 262_100, 262_200, 300_000]) {
      const text = mixedText(bytes);
      const file = path.join(picked, `sized-${bytes}.md`);
      await writeFile(file, text);
      const read = await callWatched("shell.fs.read_text_file", { path: file });
      assert.equal(read.ok, true, read.error);
      assert.equal(read.value === text, true, `${bytes} bytes: the text read differs from the file`);
    }
    const missing = await callWatched("shell.fs.read_text_file", { path: path.join(picked, "missing.md") });
    assert.equal(missing.ok, false);
  });
});
