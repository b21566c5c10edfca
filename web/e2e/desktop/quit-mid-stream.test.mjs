// Quitting from the tray while two AI replies are still streaming: the page's file work
// is not held up behind them, and the program ends promptly with status 0.
import assert from "node:assert/strict";
import { chmod, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { PLUMEA_BINARY, startFakeOpenAi, startPlumea, waitFor } from "./harness.mjs";

const delta = (text) => `data: ${JSON.stringify({ type: "response.output_text.delta", delta: text })}\n\n`;

// Starts one streamed request on a fresh channel; its deltas and outcome stay on `window`.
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
      streamId,
      onDelta,
    })
    .then(
      (value) => (run.outcome = { ok: true, value }),
      (error) => (run.outcome = { ok: false, error }),
    );
  return true;
}

let scratch;
let fake;
let app;
let statusFile;

before(
  async () => {
    scratch = await mkdtemp(path.join(os.tmpdir(), "plumea-quit-stream-"));
    statusFile = path.join(scratch, "status");
    // The driver starts the program itself; a small wrapper keeps its exit status.
    const wrapper = path.join(scratch, "plumea-status");
    await writeFile(wrapper, '#!/bin/sh\n"$PLUMEA_E2E_REAL" "$@"\necho $? > "$PLUMEA_E2E_STATUS"\n');
    await chmod(wrapper, 0o755);
    fake = await startFakeOpenAi();
    app = await startPlumea({
      binary: wrapper,
      env: { PLUMEA_OPENAI_BASE_URL: fake.url, PLUMEA_E2E_REAL: PLUMEA_BINARY, PLUMEA_E2E_STATUS: statusFile },
    });
    await app.open("/");
  },
  { timeout: 120_000 },
);

after(async () => {
  await app?.close();
  await fake?.close();
  await rm(scratch, { recursive: true, force: true });
});

test("tray Quit while two replies stream: file work still answers, and the program exits 0", async () => {
  assert.equal((await app.invoke("openai_save_key", { key: "sk-test-quit-0123456789" })).ok, true);
  const stalled = { sse: [delta("one "), delta("two")], end: "stall", stall_seconds: 90 };
  await fake.control("scenarios", [stalled, stalled]);
  await app.evaluate(startStream, "quit-1");
  await app.evaluate(startStream, "quit-2");
  await waitFor(async () =>
    app.evaluate(() => ["quit-1", "quit-2"].every((id) => window.__aiRuns[id].deltas.length === 2)),
  );

  // Both exchanges hold their threads; the page's file operations still answer at once.
  const folder = path.join(app.dirs.dataDir, "workspace", ".plumea");
  assert.equal((await app.invoke("shell.fs.mkdir", { path: folder, recursive: true })).ok, true);
  const probe = path.join(folder, "quit-probe.txt");
  for (let i = 0; i < 8; i += 1) {
    assert.deepEqual(await app.invoke("shell.fs.write_text_file", { path: probe, contents: `written ${i}` }), {
      ok: true,
      value: null,
    });
    assert.deepEqual(await app.invoke("shell.fs.read_text_file", { path: probe }), { ok: true, value: `written ${i}` });
  }

  app.invoke("shell.automation.tray_menu", { id: "quit" }).catch(() => {});
  // Well before the stalled replies would end by themselves (90 s).
  const status = await waitFor(() => readFile(statusFile, "utf8").catch(() => null), {
    timeout: 20_000,
    message: "the program did not end",
  });
  assert.equal(status.trim(), "0");
});
