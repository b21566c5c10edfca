// Task reminders from the page in the real program: approval turns a missed reminder
// into an overdue notice, `sync_todo_reminders` reaches the desktop's notification
// service (a recording one on the test's private bus) and the page hears
// "plumea://reminder-delivered"; dismissal and forgetting the workspace behave.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { openWithNotesLoaded, REPO_ROOT, startBus, startPlumea, tempFolder, waitFor, withTimeout } from "./harness.mjs";

const RECORDER = path.join(REPO_ROOT, "tests/reminders/notify_recorder.py");
const picked = await tempFolder("reminders");
const recorded = path.join(await tempFolder("notify"), "calls.jsonl");

// A reminder that fell due while Plumea was closed.
await mkdir(path.join(picked, ".plumea"), { recursive: true });
await writeFile(
  path.join(picked, ".plumea/reminders.json"),
  JSON.stringify({
    version: 1,
    reminders: [
      {
        id: "home:plants",
        taskId: "plants",
        listId: "home",
        taskTitle: "Water plants",
        listTitle: "Home",
        date: "2020-05-04",
        time: "09:00",
        triggerAtUtc: "2020-05-04T07:00:00+00:00",
        state: "scheduled",
        deliveredAt: null,
        dismissedAt: null,
        isOverdueNotice: false,
      },
    ],
  }),
);

let bus;
let recorder;
let app;

before(
  async () => {
    bus = await startBus();
    recorder = spawn("/usr/bin/python3", [RECORDER, recorded], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
      stdio: ["ignore", "pipe", "inherit"],
    });
    await withTimeout(
      new Promise((resolve) =>
        recorder.stdout.on("data", (chunk) => String(chunk).includes("ready") && resolve()),
      ),
      15_000,
      "the notification recorder did not start",
    );
    app = await startPlumea({ pick: picked, bus });
  },
  { timeout: 90_000 },
);

after(async () => {
  await app?.close();
  recorder?.kill();
  await bus?.close();
});

async function notifications(count) {
  return waitFor(
    async () => {
      const lines = (await readFile(recorded, "utf8").catch(() => "")).split("\n").filter(Boolean);
      return lines.length >= count && lines.map((line) => JSON.parse(line));
    },
    { timeout: 10_000, message: `${count} notification(s) recorded` },
  );
}

const notice = (summary, body) => ({
  appName: "Plumea",
  replacesId: 0,
  appIcon: "",
  summary,
  body,
  actions: [],
  hints: [],
  expireTimeout: -1,
});

async function ok(name, args) {
  const reply = await app.invoke(name, args);
  assert.equal(reply.ok, true, `${name} failed: ${JSON.stringify(reply.error)}`);
  return reply.value;
}

describe("reminders", () => {
  test("without an approved workspace the commands refuse", async () => {
    // The page approves its app-storage folder at start; forgetting it leaves none.
    await openWithNotesLoaded(app, "/");
    await ok("forget_workspace", {});
    assert.deepEqual(await app.invoke("get_reminder_records", {}), {
      ok: false,
      error: "No workspace folder has been chosen yet.",
    });
  });

  test("approval turns the missed reminder into one overdue notice", async () => {
    const chosen = await ok("shell.dialog.open", { directory: true, multiple: false, recursive: false });
    await ok("approve_workspace", { path: chosen });
    assert.deepEqual(await notifications(1), [
      notice("Overdue: Water plants", "Task in 'Home' was due on 2020-05-04 at 09:00"),
    ]);
    const [record] = await ok("get_reminder_records", {});
    assert.equal(record.state, "delivered");
    assert.equal(record.isOverdueNotice, true);
  });

  test("a synced overdue task reaches the notification service and the page", async () => {
    const result = await app.driver.executeAsyncScript(
      `const [items, done] = arguments;
       const shell = window.__plumeaShell;
       const events = [];
       shell.listen("plumea://reminder-delivered", (payload) => events.push(payload));
       shell.invoke("sync_todo_reminders", { items }).then(
         (reply) => setTimeout(() => done({ reply, events }), 300),
         (error) => done({ error }));`,
      [
        {
          listId: "errands",
          listTitle: "Errands",
          listDate: "2021-03-02",
          taskId: "milk",
          taskTitle: "Buy milk",
          taskTime: "18:30",
          checked: false,
          reminderEnabled: true,
        },
        ["errands", "Errands", "2099-01-01", "later", "Later", "", false, true],
      ],
    );
    assert.equal(result.error, undefined, JSON.stringify(result.error));
    const byId = Object.fromEntries(result.reply.map((r) => [r.id, r]));
    assert.equal(byId["errands:milk"].state, "delivered");
    assert.equal(byId["errands:later"].state, "scheduled");
    assert.deepEqual(result.events, [byId["errands:milk"]]);
    const calls = await notifications(2);
    assert.deepEqual(
      calls[1],
      notice("Overdue: Buy milk", "Task in 'Errands' was due on 2021-03-02 at 18:30"),
    );
  });

  test("one unreadable item refuses the whole sync", async () => {
    assert.deepEqual(await app.invoke("sync_todo_reminders", { items: [{ listId: "x" }] }), {
      ok: false,
      error: "invalid args `items` for command `sync_todo_reminders`: missing field `listTitle`",
    });
  });

  test("dismissal is stored, and forgetting the workspace leaves the engine", async () => {
    assert.deepEqual(await app.invoke("dismiss_reminder", { reminderId: "errands:later" }), {
      ok: true,
      value: null,
    });
    const stored = JSON.parse(await readFile(path.join(picked, ".plumea/reminders.json"), "utf8"));
    assert.equal(stored.version, 0);
    assert.equal(stored.reminders.find((r) => r.id === "errands:later").state, "dismissed");
    assert.deepEqual(await app.invoke("dismiss_reminder", { reminderId: "nope" }), {
      ok: false,
      error: "Reminder 'nope' not found",
    });
    await ok("forget_workspace", {});
    assert.deepEqual(await app.invoke("sync_todo_reminders", { items: [] }), {
      ok: false,
      error: "No workspace folder has been chosen yet.",
    });
  });
});
