// A streamed reply of 2,000 deltas from the loopback stand-in of the OpenAI API to the
// page's channel handler in the real program. Each delta carries the time the fake sent
// it, so the page can tell how long it took to arrive.
// Run through bench/run.sh (it provides the display and the session bus).
//
// Figures per round:
//   burst: the fake writes every delta as fast as it can; "per delta" is the time
//          between the first and the last delta reaching the page, over the count.
//   paced: the fake waits `pace` ms between deltas; latency is receive time minus
//          send time of each delta (same machine, same wall clock).
import { spawn } from "node:child_process";
import path from "node:path";
import { REPO_ROOT, startPlumea } from "../web/e2e/desktop/harness.mjs";
import { median, percentile, parseOptions, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  deltas: 2000,
  rounds: 5,
  pace: 2,
  budget: 5,
});

async function startFake() {
  const child = spawn(
    "python3",
    [path.join(REPO_ROOT, "tests/fake_openai/fake_openai.py")],
    {
      stdio: ["ignore", "pipe", "inherit"],
    },
  );
  const port = await new Promise((resolve, reject) => {
    let seen = "";
    child.stdout.on("data", (chunk) => {
      seen += chunk;
      const match = /PORT (\d+)/.exec(seen);
      if (match) resolve(Number(match[1]));
    });
    child.once("exit", (code) =>
      reject(new Error(`the fake ended with ${code}`)),
    );
  });
  const base = `http://127.0.0.1:${port}`;
  const queue = (scenario) =>
    fetch(`${base}/_fake/scenarios`, {
      method: "POST",
      body: JSON.stringify(scenario),
    });
  return { base, queue, stop: () => child.kill("SIGTERM") };
}

// Runs in the page: one streamed request; answers the receive time and text of every
// delta, and when the reply came.
const STREAM = `
  const [streamId, done] = arguments;
  const shell = window.__plumeaShell;
  // Date.now() reads the same wall clock as the fake (whole milliseconds);
  // performance.timeOrigin can sit a millisecond or more off it.
  const now = () => Date.now();
  const received = [];
  const onDelta = shell.channel((message) => received.push([now(), message.text]));
  const start = now();
  shell.invoke("openai_stream_text", {
    model: "gpt-5", input: [{ role: "user", content: "bench" }],
    instructions: null, tools: null, maxOutputTokens: null, streamId, onDelta,
  }).then(
    (reply) => done({ start, end: now(), received, cancelled: reply.cancelled }),
    (error) => done({ error }),
  );`;

async function round(app, fake, id, scenario) {
  await fake.queue(scenario);
  const run = await app.driver.executeAsyncScript(STREAM, id);
  if (run.error) throw new Error(JSON.stringify(run.error));
  if (run.received.length !== options.deltas)
    throw new Error(
      `${run.received.length} of ${options.deltas} deltas arrived`,
    );
  const latencies = run.received.map(
    ([at, text]) => at - Number(text.split("@")[1].slice(0, -1)),
  );
  const first = run.received[0][0];
  const last = run.received.at(-1)[0];
  return {
    perDelta: (last - first) / (run.received.length - 1),
    whole: run.end - run.start,
    p50: percentile(latencies, 0.5),
    p95: percentile(latencies, 0.95),
    max: Math.max(...latencies),
  };
}

const fake = await startFake();
const app = await startPlumea({
  label: "bench-openai",
  env: { PLUMEA_OPENAI_BASE_URL: fake.base },
});
let status = 0;
try {
  await app.open("/");
  await app.driver.manage().setTimeouts({ script: 120_000 });
  const saved = await app.invoke("openai_save_key", {
    key: "sk-bench-0123456789",
  });
  if (!saved.ok)
    throw new Error(`the key was not saved: ${JSON.stringify(saved)}`);

  const burst = [];
  const paced = [];
  await round(app, fake, "warm-up", { stamped_deltas: options.deltas });
  for (let i = 0; i < options.rounds; i++) {
    burst.push(
      await round(app, fake, `burst-${i}`, { stamped_deltas: options.deltas }),
    );
    paced.push(
      await round(app, fake, `paced-${i}`, {
        stamped_deltas: options.deltas,
        piece_delay: options.pace / 1000,
      }),
    );
  }
  const ms = (value) => value.toFixed(3);
  const row = (name, runs) => [
    name,
    ms(median(runs.map((r) => r.perDelta))),
    ms(median(runs.map((r) => r.whole))),
    ms(median(runs.map((r) => r.p50))),
    ms(median(runs.map((r) => r.p95))),
    ms(Math.max(...runs.map((r) => r.max))),
  ];
  console.log(
    `${options.deltas} deltas per reply, ${options.rounds} rounds, medians over rounds (ms)`,
  );
  printTable(
    [
      "mode",
      "per delta",
      "whole reply",
      "latency p50",
      "latency p95",
      "latency max",
    ],
    [row("burst", burst), row(`paced ${options.pace} ms`, paced)],
  );
  const pacedP95 = median(paced.map((r) => r.p95));
  console.log(`paced p95 ${ms(pacedP95)} ms (budget ${options.budget} ms)`);
  if (pacedP95 > options.budget) status = 2;
} finally {
  await app.close();
  fake.stop();
}
process.exit(status);
