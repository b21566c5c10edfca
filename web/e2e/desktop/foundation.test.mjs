// The program's foundation seen from its own page: the host document answers
// every route, and the bridge answers commands, refusals and channels exactly.
import assert from "node:assert/strict";
import { after, describe, test } from "node:test";
import { PAGE_ORIGIN, startFakeOpenAi, usePlumea, waitFor } from "./harness.mjs";

// Streamed text is the one command that answers over a channel; the loopback fake
// of the OpenAI API gives it something to stream.
const fake = await startFakeOpenAi();
after(() => fake?.close());
const app = usePlumea({ env: fake ? { PLUMEA_OPENAI_BASE_URL: fake.url } : {} });

describe("host document", () => {
  for (const route of ["/", "/todos", "/note/abc"]) {
    test(`${route} loads the page`, async () => {
      await app.open(route);
      const page = await waitFor(
        () =>
          app.evaluate(() => {
            const root = document.getElementById("root");
            if (!root || root.childElementCount === 0) return null;
            // The page may move on to another route once it runs; the navigation
            // entry keeps the address the host document was loaded from.
            return {
              loadedFrom: performance.getEntriesByType("navigation")[0]?.name ?? null,
              title: document.title,
              lang: document.documentElement.lang,
              hasBridge: typeof window.__plumeaShell === "object",
            };
          }),
        { message: `the page did not render at ${route}` },
      );
      assert.deepEqual(page, {
        loadedFrom: `${PAGE_ORIGIN}${route}`,
        title: "Plumea",
        lang: "en",
        hasBridge: true,
      });
    });
  }
});

// Commands land with their modules; until then they answer "not found", and the
// cases that need them say so instead of failing.
async function skipUnlessRegistered(t, name, args) {
  const reply = await app.invoke(name, args);
  const missing = reply.ok === false && reply.error === `Command ${name} not found`;
  if (missing) t.skip(`${name} is not registered in this build`);
  return !missing;
}

function streamArgs(onDelta) {
  return {
    model: "gpt-5.6-sol",
    input: [{ role: "user", content: "hello" }],
    streamId: `e2e-stream-${Math.random().toString(36).slice(2)}`,
    onDelta,
  };
}

describe("command bridge", () => {
  test("unknown names reject with the exact text", async () => {
    await app.open("/");
    for (const name of ["nope", "Forget_workspace", "forget_workspace "]) {
      assert.deepEqual(
        await app.invoke(name, {}),
        { ok: false, error: `Command ${name} not found` },
        `command ${JSON.stringify(name)}`,
      );
    }
  });

  test("a missing argument is refused with the exact text", async (t) => {
    await app.open("/");
    if (!(await skipUnlessRegistered(t, "approve_workspace", {}))) return;
    assert.deepEqual(await app.invoke("approve_workspace", {}), {
      ok: false,
      error:
        "invalid args `path` for command `approve_workspace`: command approve_workspace missing required key path",
    });
  });

  test("a command with or without arguments replies its value", async (t) => {
    await app.open("/");
    if (!(await skipUnlessRegistered(t, "forget_workspace", {}))) return;
    for (const args of [undefined, {}, { unrelated: [1, 2] }, null, "text"]) {
      assert.deepEqual(
        await app.invoke("forget_workspace", args),
        { ok: true, value: null },
        `arguments ${JSON.stringify(args)}`,
      );
    }
  });

  test("shell operations reply through the same bridge, within the access list", async () => {
    await app.open("/");
    assert.deepEqual(await app.invoke("shell.app.get_name", {}), { ok: true, value: "Plumea" });
    assert.deepEqual(await app.invoke("shell.app.get_identifier"), { ok: true, value: "app.plumea.plumea" });
    assert.deepEqual(await app.invoke("shell.app.nope", {}), {
      ok: false,
      error: "Command shell.app.nope not allowed by ACL",
    });
  });

  test("the shell object is frozen", async () => {
    await app.open("/");
    const state = await app.evaluate(() => {
      const shell = window.__plumeaShell;
      const original = shell.invoke;
      try {
        shell.invoke = () => Promise.resolve("forged");
      } catch {
        // Assigning to a frozen object throws in strict code.
      }
      return { frozen: Object.isFrozen(shell), invokeKept: shell.invoke === original };
    });
    assert.deepEqual(state, { frozen: true, invokeKept: true });
  });
});

describe("channels", () => {
  test("a channel reference has the plumea-channel:<id> form and ids differ", async () => {
    await app.open("/");
    const refs = await app.evaluate(() => [
      window.__plumeaShell.channel(() => {}),
      window.__plumeaShell.channel(() => {}),
    ]);
    for (const ref of refs) assert.match(ref, /^plumea-channel:\d+$/);
    assert.notEqual(refs[0], refs[1]);
  });

  test("a channel argument that is no channel reference is refused", async (t) => {
    await app.open("/");
    const args = streamArgs;
    if (!(await skipUnlessRegistered(t, "openai_stream_text", args("nope")))) return;
    const cases = [
      {
        onDelta: "nope",
        error: "invalid channel value `nope`, expected a string in the `plumea-channel:ID` format",
      },
      {
        onDelta: "channel:7",
        error: "invalid channel value `channel:7`, expected a string in the `plumea-channel:ID` format",
      },
    ];
    for (const { onDelta, error } of cases) {
      assert.deepEqual(await app.invoke("openai_stream_text", args(onDelta)), { ok: false, error });
    }
    const missing = await app.invoke("openai_stream_text", args(undefined));
    assert.equal(missing.ok, false);
    assert.equal(
      missing.error,
      "invalid args `onDelta` for command `openai_stream_text`: command openai_stream_text missing required key onDelta",
    );
  });
});

describe("channel round trip", () => {
  test("a streamed reply arrives over its channel, in order", async (t) => {
    if (!fake) {
      t.skip("this tree has no OpenAI fake");
      return;
    }
    await app.open("/");
    if (!(await skipUnlessRegistered(t, "openai_stream_text", streamArgs("nope")))) return;
    assert.equal((await app.invoke("openai_save_key", { key: "sk-e2e-channel-0123456789" })).ok, true);
    const outcome = await app.driver.executeAsyncScript(
      `const [args, done] = arguments;
       const deltas = [];
       args.onDelta = window.__plumeaShell.channel((message) => deltas.push(message));
       // Channel messages and the reply travel separately; wait for the three pieces.
       const settled = (result) => {
         const started = Date.now();
         const check = () => deltas.length >= 3 || Date.now() - started > 10000
           ? done({ ...result, deltas }) : setTimeout(check, 20);
         check();
       };
       window.__plumeaShell.invoke("openai_stream_text", args).then(
         (value) => settled({ ok: true, text: value.text, cancelled: value.cancelled }),
         (error) => settled({ ok: false, error }));`,
      streamArgs(undefined),
    );
    assert.deepEqual(outcome, {
      ok: true,
      text: "Hello from the fake.",
      cancelled: false,
      deltas: [{ text: "Hello" }, { text: " from" }, { text: " the fake." }],
    });
  });
});

describe("bridge isolation", () => {
  // Loads a frame into the page and returns what its own script could see.
  async function probeFrame(setup) {
    return app.driver.executeAsyncScript(
      `const [setup, done] = arguments;
       const frame = document.createElement("iframe");
       const timer = setTimeout(() => done({ error: "the frame never reported" }), 15000);
       window.addEventListener("message", function listener(event) {
         if (event.source !== frame.contentWindow) return;
         window.removeEventListener("message", listener);
         clearTimeout(timer);
         done(event.data);
       });
       if (setup.sandbox !== undefined) frame.setAttribute("sandbox", setup.sandbox);
       frame.srcdoc = "<!doctype html><script>" + setup.script + "<\\/script>";
       document.body.appendChild(frame);`,
      setup,
    );
  }

  const report = `parent.postMessage({
      shell: typeof window.__plumeaShell,
      webkit: typeof window.webkit,
      parentShell: (() => { try { return typeof parent.__plumeaShell; } catch { return "blocked"; } })(),
    }, "*");`;

  test("a frame of another origin sees no bridge and cannot reach the page's", async () => {
    await app.open("/");
    const seen = await probeFrame({ sandbox: "allow-scripts", script: report });
    assert.deepEqual(seen, { shell: "undefined", webkit: "undefined", parentShell: "blocked" });
  });

  test("a frame of the page's own origin gets no bridge of its own", async () => {
    await app.open("/");
    const seen = await probeFrame({ script: report });
    assert.deepEqual(seen, { shell: "undefined", webkit: "undefined", parentShell: "object" });
  });
});
