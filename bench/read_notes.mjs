// Reading every note of the standard 10,000-note workspace through the page's file
// operation (shell.fs.read_text_file), 16 reads in flight, as the note scan does.
// Run through bench/run.sh.
import { execFileSync } from "node:child_process";
import { mkdtemp, readdir, realpath } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { startPlumea } from "../web/e2e/desktop/harness.mjs";
import { MAKE_WORKSPACE } from "./generated_workspace.mjs";
import { median, parseOptions, percentile, printTable } from "./stats.mjs";

const options = parseOptions(process.argv.slice(2), {
  rounds: 5,
  inFlight: 16,
  notes: 10000,
});

const folder = await realpath(
  await mkdtemp(path.join(os.tmpdir(), "plumea-bench-read-")),
);
execFileSync(
  MAKE_WORKSPACE,
  [folder, "--notes", String(options.notes)],
  { stdio: "ignore" },
);
const notes = (await readdir(folder, { recursive: true }))
  .filter((name) => /\.(md|markdown)$/i.test(name))
  .map((name) => path.join(folder, name));

// Runs in the page: reads every path with `inFlight` reads at a time; total ms.
const READ_ALL = `
  const [paths, inFlight, done] = arguments;
  (async () => {
    let next = 0, bytes = 0;
    const worker = async () => {
      while (next < paths.length) {
        const text = await window.__plumeaShell.invoke("shell.fs.read_text_file", { path: paths[next++] });
        bytes += text.length;
      }
    };
    const start = performance.now();
    await Promise.all(Array.from({ length: inFlight }, worker));
    done({ ms: performance.now() - start, bytes });
  })().catch((error) => done({ error: String(error) }));`;

const app = await startPlumea({ label: "bench-read", pick: folder });
try {
  await app.invoke("shell.dialog.open", { directory: true });
  const approved = await app.invoke("approve_workspace", { path: folder });
  if (!approved.ok)
    throw new Error(`approval failed: ${JSON.stringify(approved.error)}`);
  const totals = [];
  for (let round = 0; round < options.rounds; round++) {
    const value = await app.driver.executeAsyncScript(
      READ_ALL,
      notes,
      options.inFlight,
    );
    if (value.error) throw new Error(value.error);
    totals.push(value.ms);
  }
  printTable(
    ["subject", "median ms", "p90 of rounds", "ms per note"],
    [
      [
        `${notes.length} notes, ${options.inFlight} in flight`,
        median(totals).toFixed(0),
        percentile(totals, 0.9).toFixed(0),
        (median(totals) / notes.length).toFixed(3),
      ],
    ],
  );
} finally {
  await app.close();
}
