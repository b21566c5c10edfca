// Messages the native side cannot read: every call settles with a refusal that names it,
// and the program answers the next call.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { usePlumea } from "./harness.mjs";

const app = usePlumea();

// Builds a hostile argument value inside the page (a lone surrogate cannot cross the
// driver's JSON, and a deep value is cheaper made there) and invokes through the shell.
function invokeHostile(name, build) {
  return app.driver.executeAsyncScript(
    `const [name, source, done] = arguments;
     const args = new Function("return (" + source + ")();")();
     let call;
     try { call = window.__plumeaShell.invoke(name, args); }
     catch (e) { done({ settled: "threw", value: String(e) }); return; }
     const timer = setTimeout(() => done({ settled: false }), 15000);
     call.then(
       (value) => { clearTimeout(timer); done({ settled: "resolved", value }); },
       (error) => { clearTimeout(timer); done({ settled: "rejected", value: typeof error === "string" ? error : String(error) }); });`,
    name,
    build.toString(),
  );
}

// Sends a raw message text the way the shell object does, and waits for the answer that
// carries `id` (or, with `id` null, for any answer).
function sendRaw(build, id) {
  return app.driver.executeAsyncScript(
    `const [source, id, done] = arguments;
     const body = new Function("return (" + source + ")();")();
     const timer = setTimeout(() => { document.removeEventListener("plumea-bridge:reply", onReply); done(null); }, 15000);
     function onReply(event) {
       let reply;
       try { reply = JSON.parse(event.detail); } catch { return; }
       if (id !== null && reply.id !== id) return;
       clearTimeout(timer);
       document.removeEventListener("plumea-bridge:reply", onReply);
       done(reply);
     }
     document.addEventListener("plumea-bridge:reply", onReply);
     document.dispatchEvent(new CustomEvent("plumea-bridge:call", { detail: body }));`,
    build.toString(),
    id,
  );
}

async function assertStillAnswers() {
  assert.deepEqual(await app.invoke("shell.app.get_name"), { ok: true, value: "Plumea" });
}

describe("hostile messages through window.__plumeaShell", () => {
  const table = [
    {
      name: "shell.fs.write_text_file",
      build: () => ({ path: "/tmp/plumea-hostile.md", contents: "x\ud83d" }),
      refusal: /^invalid args `contents` for command `shell\.fs\.write_text_file`: a text holds an unpaired surrogate/,
    },
    {
      name: "write_workspace_note",
      build: () => ({ relativePath: "\udc00.md", contents: "", expectedRevision: null }),
      refusal: /^invalid args `relativePath` for command `write_workspace_note`: a text holds an unpaired surrogate/,
    },
    {
      name: "rename_workspace_entry",
      build: () => ({ relativePath: "a.md", newName: "b\ude00" }),
      refusal: /^invalid args `newName` for command `rename_workspace_entry`: a text holds an unpaired surrogate/,
    },
    {
      name: "sync_todo_reminders",
      build: () => {
        let value = [];
        for (let i = 0; i < 1000; i += 1) value = [value];
        return { items: value };
      },
      refusal: /^invalid args `items` for command `sync_todo_reminders`: the value is nested deeper than 128 levels$/,
    },
    {
      name: "openai_generate_text",
      build: () => {
        let value = {};
        for (let i = 0; i < 1000; i += 1) value = { a: value };
        return value;
      },
      refusal: /^invalid args `a` for command `openai_generate_text`: the value is nested deeper than 128 levels$/,
    },
  ];
  for (const row of table) {
    test(`${row.name}: ${row.refusal.source.slice(1, 60)}…`, async () => {
      const answer = await invokeHostile(row.name, row.build);
      assert.equal(answer.settled, "rejected", JSON.stringify(answer));
      assert.match(answer.value, row.refusal);
      await assertStillAnswers();
    });
  }

  test("100,000 levels of nesting settle the call (refused natively or by the page's own encoder)", async () => {
    const answer = await invokeHostile("sync_todo_reminders", () => {
      let value = [];
      for (let i = 0; i < 100000; i += 1) value = [value];
      return { items: value };
    });
    assert.equal(answer.settled, "rejected", JSON.stringify(answer));
    await assertStillAnswers();
  });
});

describe("raw message texts", () => {
  const table = [
    {
      what: "a number out of range",
      build: () => '{"id":900001,"name":"openai_generate_text","args":{"maxOutputTokens":1e400}}',
      id: 900001,
      refusal: /^invalid args `maxOutputTokens` for command `openai_generate_text`: a number is out of range$/,
    },
    {
      what: "an unescaped lone surrogate",
      build: () => '{"id":900002,"name":"shell.fs.write_text_file","args":{"path":"/tmp/x.md","contents":"x' + "\ud83d" + '"}}',
      id: 900002,
      refusal: /./,
    },
    {
      what: "100,000 levels of nesting in the arguments",
      build: () => '{"id":900003,"name":"sync_todo_reminders","args":' + "[".repeat(100000) + "]".repeat(100000) + "}",
      id: 900003,
      refusal: /^invalid args `args` for command `sync_todo_reminders`: the value is nested deeper than 128 levels$/,
    },
    {
      what: "100,000 levels of nesting in the id",
      build: () => '{"id":' + "[".repeat(100000) + "]".repeat(100000) + ',"name":"forget_workspace"}',
      id: null,
      refusal: /^invalid args: the bridge message could not be read: the value is nested deeper than 128 levels$/,
    },
    {
      what: "text that is not JSON",
      build: () => '{"id":900004,"name":"forget_workspace","args":{',
      id: 900004,
      refusal: /^invalid args `args` for command `forget_workspace`: the text is not valid JSON/,
    },
  ];
  for (const row of table) {
    test(`${row.what} is answered`, async () => {
      const reply = await sendRaw(row.build, row.id);
      assert.ok(reply, "no answer came");
      assert.equal(reply.ok, false, JSON.stringify(reply).slice(0, 300));
      if (row.id !== null) assert.equal(reply.id, row.id);
      assert.match(String(reply.value), row.refusal);
      await assertStillAnswers();
    });
  }
});
