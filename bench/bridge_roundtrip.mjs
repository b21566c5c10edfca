// Round trip of a trivial command from the page through our bridge, against a
// bare WebKitGTK script-message round trip measured in the same run.
// Run through bench/run.sh (it provides the display and the session bus).
//
// Both programs are driven the same way (WebKitWebDriver), and the rounds
// alternate between them so drift of the machine hits both alike.
import { startPlumea } from "../web/e2e/desktop/harness.mjs";
import { median, percentile, parseOptions, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  bare: "build-bench/bin/bare_webview",
  rounds: 15,
  calls: 500,
  warmup: 300,
  parallel: 1000,
  budget: 1.3,
});

// Runs in the page: `calls` sequential round trips of one kind, mean ms per call.
const SEQUENTIAL = `
  const [kind, command, calls, done] = arguments;
  const call = kind === "bare"
    ? () => window.webkit.messageHandlers.bare.postMessage(JSON.stringify({ name: command, args: {} })).then(JSON.parse)
    : () => window.__plumeaShell.invoke(command, {});
  (async () => {
    const start = performance.now();
    for (let i = 0; i < calls; i++) await call();
    done((performance.now() - start) / calls);
  })().catch((error) => done({ error: String(error) }));`;

// Runs in the page: `calls` round trips in flight at once, total ms.
const PARALLEL = `
  const [kind, command, calls, done] = arguments;
  const call = kind === "bare"
    ? () => window.webkit.messageHandlers.bare.postMessage(JSON.stringify({ name: command, args: {} })).then(JSON.parse)
    : () => window.__plumeaShell.invoke(command, {});
  (async () => {
    const start = performance.now();
    await Promise.all(Array.from({ length: calls }, call));
    done(performance.now() - start);
  })().catch((error) => done({ error: String(error) }));`;

async function run(app, script, kind, command, calls) {
  const value = await app.driver.executeAsyncScript(
    script,
    kind,
    command,
    calls,
  );
  if (typeof value !== "number")
    throw new Error(`${kind} ${command}: ${JSON.stringify(value)}`);
  return value;
}

async function commandWorks(app, command) {
  const reply = await app.invoke(command, {});
  return reply.ok;
}

const plumea = await startPlumea({ label: "bench-plumea" });
const bare = await startPlumea({
  label: "bench-bare",
  binary: options.bare,
  browserName: "bare-webview",
  waitForPage: false,
});

try {
  await bare.driver.wait(
    () =>
      bare.driver.executeScript("return document.readyState === 'complete'"),
    20_000,
  );
  const subjects = [
    {
      name: "bare script message",
      app: bare,
      kind: "bare",
      command: "shell.app.get_name",
    },
  ];
  for (const command of ["shell.app.get_name", "forget_workspace"]) {
    if (await commandWorks(plumea, command)) {
      subjects.push({
        name: `bridge ${command}`,
        app: plumea,
        kind: "bridge",
        command,
      });
    } else {
      console.log(
        `(skipping ${command}: not answered with a value in this build)`,
      );
    }
  }

  for (const subject of subjects) {
    await run(
      subject.app,
      SEQUENTIAL,
      subject.kind,
      subject.command,
      options.warmup,
    );
    subject.sequential = [];
    subject.parallel = [];
  }
  for (let round = 0; round < options.rounds; round++) {
    for (const subject of subjects) {
      subject.sequential.push(
        await run(
          subject.app,
          SEQUENTIAL,
          subject.kind,
          subject.command,
          options.calls,
        ),
      );
      subject.parallel.push(
        await run(
          subject.app,
          PARALLEL,
          subject.kind,
          subject.command,
          options.parallel,
        ),
      );
    }
  }

  // Each round's figure against the bare figure of the same round: neighbours in
  // time share the machine's state, which keeps load from others out of the ratio.
  const bareRounds = subjects[0].sequential;
  const pairedRatio = (subject) =>
    median(subject.sequential.map((value, round) => value / bareRounds[round]));
  printTable(
    [
      "subject",
      "median ms/call",
      "best round",
      "p90 of rounds",
      `${options.parallel} parallel (ms)`,
      "× bare (paired rounds)",
    ],
    subjects.map((subject) => [
      subject.name,
      median(subject.sequential).toFixed(4),
      Math.min(...subject.sequential).toFixed(4),
      percentile(subject.sequential, 0.9).toFixed(4),
      median(subject.parallel).toFixed(1),
      pairedRatio(subject).toFixed(2),
    ]),
  );
  console.log(
    `\n${options.rounds} rounds × ${options.calls} sequential calls (after ${options.warmup} warm-up calls); ` +
      `budget: bridge within ${options.budget}× of bare.`,
  );
  let over = false;
  for (const subject of subjects.slice(1)) {
    const ratio = pairedRatio(subject);
    const verdict = ratio <= options.budget ? "within budget" : "OVER BUDGET";
    if (ratio > options.budget) over = true;
    console.log(`${subject.name}: ${ratio.toFixed(2)}× bare — ${verdict}`);
  }
  process.exitCode = over ? 2 : 0;
} finally {
  await plumea.close();
  await bare.close();
}
