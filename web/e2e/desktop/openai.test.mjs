// The AI commands from the page in the real program, against the loopback stand-in of
// the OpenAI API: the key is saved sealed and tested, a streamed reply arrives on a
// channel piece by piece, and Stop ends a reply while the service sends nothing.
import assert from "node:assert/strict";
import { readFile, stat } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { startFakeOpenAi, startPlumea, waitFor } from "./harness.mjs";

const KEY = "sk-test-e2e-0123456789";


const delta = (text) => `data: ${JSON.stringify({ type: "response.output_text.delta", delta: text })}\n\n`;
const completed = (text) =>
  `data: ${JSON.stringify({
    type: "response.completed",
    response: {
      id: "resp_e2e",
      output: [{ type: "message", content: [{ type: "output_text", text }] }],
      usage: { input_tokens: 4, output_tokens: 3, total_tokens: 7 },
    },
  })}\n\n`;

// Runs in the page: starts one streamed request on a fresh channel and keeps its
// deltas and outcome on `window` so later calls can look at them.
function startStream(streamId) {
  const shell = window.__plumeaShell;
  const run = { deltas: [], outcome: null };
  window.__aiRuns = window.__aiRuns || {};
  window.__aiRuns[streamId] = run;
  const onDelta = shell.channel((message) => run.deltas.push(message));
  shell
    .invoke("openai_stream_text", {
      model: "gpt-5.6-sol",
      input: [{ role: "user", content: "Say hello" }],
      instructions: null,
      tools: null,
      maxOutputTokens: null,
      streamId,
      onDelta,
    })
    .then(
      (value) => (run.outcome = { ok: true, value }),
      (error) => (run.outcome = { ok: false, error }),
    );
  return true;
}

function readRun(streamId) {
  return window.__aiRuns[streamId];
}

let fake;
let app;
let mappedAtStart;

before(
  async () => {
    fake = await startFakeOpenAi();
    app = await startPlumea({ label: "openai", env: { PLUMEA_OPENAI_BASE_URL: fake.url } });
    await app.open("/");
    mappedAtStart = await httpLibraryMapped();
  },
  { timeout: 120_000 },
);

after(async () => {
  await app?.close();
  await fake?.close();
});

const apiRequests = async () => fake.control("requests");

// Whether the program's own process has libcurl mapped.
async function httpLibraryMapped() {
  const [programPid] = await app.programPids();
  const maps = await readFile(`/proc/${programPid}/maps`, "utf8");
  return /\/libcurl[^/\n]*\.so/.test(maps);
}

describe("AI commands in the real program", () => {
  test("the key is saved sealed in private files and passes the key test", async () => {
    const saved = await app.invoke("openai_save_key", { key: `  ${KEY}\n` });
    assert.deepEqual(saved, { ok: true, value: { saved: true, masked: "sk-••••6789" } });
    assert.deepEqual(await app.invoke("openai_key_status"), saved);

    for (const name of ["openai-key.data", "openai-key.enc"]) {
      const file = path.join(app.dirs.configDir, name);
      assert.equal((await stat(file)).mode & 0o777, 0o600, name);
      assert.ok(!(await readFile(file)).includes(KEY.slice(8)), `${name} holds the key in the clear`);
    }
    assert.equal((await stat(app.dirs.configDir)).mode & 0o777, 0o700);

    assert.deepEqual(await app.invoke("openai_test_key"), { ok: true, value: { ok: true } });
    const [request] = (await apiRequests()).filter((r) => r.path === "/v1/models");
    const auth = request.headers.find(([name]) => name.toLowerCase() === "authorization");
    assert.deepEqual(auth?.[1], `Bearer ${KEY}`);
  });

  test("the HTTP library is loaded by the first AI command, not at start", async () => {
    assert.equal(mappedAtStart, false, "libcurl was mapped before any AI command ran");
    assert.equal(await httpLibraryMapped(), true, "libcurl is not mapped after the key test");
  });

  test("a streamed reply arrives on the channel in order and the final response decides", async () => {
    await fake.control("scenarios", {
      sse: [delta("Hel"), delta("lo, "), delta("wörld"), completed("Hello, wörld!")],
      request_id: "req_e2e_stream",
    });
    await app.evaluate(startStream, "e2e-stream-1");
    const run = await waitFor(async () => {
      const current = await app.evaluate(readRun, "e2e-stream-1");
      return current.outcome ? current : null;
    });
    assert.deepEqual(
      run.deltas.map((m) => m.text),
      ["Hel", "lo, ", "wörld"],
    );
    assert.deepEqual(run.outcome, {
      ok: true,
      value: {
        text: "Hello, wörld!",
        toolCalls: [],
        model: "gpt-5.6-sol",
        responseId: "resp_e2e",
        usage: { inputTokens: 4, outputTokens: 3, totalTokens: 7 },
        cancelled: false,
      },
    });
    const body = JSON.parse((await apiRequests()).at(-1).body);
    assert.equal(body.stream, true);
    assert.equal(body.store, false);
  });

  test("Stop ends a reply while the service sends nothing, and the window stays responsive", async () => {
    await fake.control("scenarios", {
      sse: [delta("one "), delta("two")],
      end: "stall",
      stall_seconds: 90,
    });
    await app.evaluate(startStream, "e2e-stop-1");
    await waitFor(async () => (await app.evaluate(readRun, "e2e-stop-1")).deltas.length === 2);

    // The stalled request runs on a worker: a synchronous command still answers.
    assert.equal((await app.invoke("openai_key_status")).ok, true);
    assert.deepEqual(await app.invoke("openai_cancel_stream", { streamId: "e2e-stop-1" }), {
      ok: true,
      value: null,
    });
    const run = await waitFor(
      async () => {
        const current = await app.evaluate(readRun, "e2e-stop-1");
        return current.outcome ? current : null;
      },
      { timeout: 5_000, message: "the stopped stream did not end" },
    );
    assert.deepEqual(run.outcome.value, {
      text: "one two",
      toolCalls: [],
      model: "gpt-5.6-sol",
      responseId: null,
      usage: { inputTokens: 0, outputTokens: 0, totalTokens: 0 },
      cancelled: true,
    });
  });

  test("failures reach the page as classified error objects", async () => {
    await fake.control("scenarios", {
      status: 429,
      json: { error: { message: "Rate limit reached.", code: "rate_limit_exceeded" } },
      request_id: "req_e2e_429",
    });
    assert.deepEqual(await app.invoke("openai_test_key"), {
      ok: false,
      error: { kind: "rateLimit", message: "Rate limit reached.", requestId: "req_e2e_429", status: 429 },
    });
    const refused = await app.invoke("openai_generate_image", { model: "dall-e-3", prompt: "a fox" });
    assert.equal(refused.error.kind, "local");
    assert.match(refused.error.message, /^"dall-e-3" is not an approved image model\./);

    assert.deepEqual(await app.invoke("openai_delete_key"), {
      ok: true,
      value: { saved: false, masked: null },
    });
    assert.deepEqual(await app.invoke("openai_test_key"), {
      ok: false,
      error: {
        kind: "local",
        message: "No OpenAI API key is saved. Add one in Settings, under AI & Data.",
        requestId: null,
        status: null,
      },
    });
  });
});
