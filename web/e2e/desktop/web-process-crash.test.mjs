// A web process that dies (a crash, the kernel's out-of-memory killer) takes the page with
// it; the program says so and starts the page again, in a new web process. The driver ends
// its session with the old page, so what the new page shows is left to the cases that open
// the program on a folder it used before.
import assert from "node:assert/strict";
import { test } from "node:test";
import { chooseWorkspace, descendantPids, processName, tempFolder, usePlumea, waitFor } from "./harness.mjs";

const app = usePlumea(async () => ({ pick: await tempFolder("crash") }));

async function webProcesses() {
  const pids = [];
  for (const pid of await app.programPids()) pids.push(pid, ...(await descendantPids(pid)));
  const names = await Promise.all(pids.map(async (pid) => [pid, await processName(pid)]));
  return names.filter(([, name]) => name === "WebKitWebProces").map(([pid]) => pid);
}

test("a killed web process is started again and the program keeps running", async () => {
  await app.open("/");
  await chooseWorkspace(app);
  const before = await webProcesses();
  assert.equal(before.length, 1, `web processes: ${before}`);
  const program = await app.programPids();
  process.kill(before[0], "SIGKILL");

  await waitFor(() => app.log().includes("the page's web process ended unexpectedly; reloading"), {
    message: `the program did not notice\n${app.logTail()}`,
  });
  await waitFor(async () => (await webProcesses()).some((pid) => !before.includes(pid)), {
    message: "no new web process started for the page",
  });
  assert.deepEqual(await app.programPids(), program, "the program itself ended");
});
