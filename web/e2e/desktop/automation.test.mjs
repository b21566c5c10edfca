// Automation is opt-in: only with PLUMEA_AUTOMATION=1 does the program open the
// inspector listener WebKitWebDriver connects to, and answer a session.
import assert from "node:assert/strict";
import { stat } from "node:fs/promises";
import { after, describe, test } from "node:test";
import {
  freePort,
  listeningPorts,
  processName,
  sleep,
  spawnPlumea,
  startPlumea,
  waitFor,
} from "./harness.mjs";

const started = [];
after(async () => {
  for (const app of started) await app.close();
});

// Starts the program directly with inspector addresses in its environment, as
// WebKitWebDriver would hand them over; resolves to the app and those ports.
async function spawnWithInspectorAddresses(automation, variables) {
  const env = {};
  const ports = [];
  for (const variable of variables) {
    const port = await freePort();
    env[variable] = `127.0.0.1:${port}`;
    ports.push(port);
  }
  const app = await spawnPlumea({ automation, env });
  started.push(app);
  return { app, ports };
}

// The web context exists once its web and network processes run; WebKit opens the
// inspector listener no later than that.
async function waitForWebProcesses(app) {
  await waitFor(
    async () => {
      const names = await Promise.all((await app.pids()).map(processName));
      return names.includes("WebKitWebProces") && names.includes("WebKitNetworkPr");
    },
    { timeout: 20_000, message: `the web processes did not start\n${app.logTail()}` },
  );
}

describe("automation switch", () => {
  test("with PLUMEA_AUTOMATION=1 the inspector listener opens", async () => {
    const { app, ports } = await spawnWithInspectorAddresses(true, ["WEBKIT_INSPECTOR_SERVER"]);
    const [port] = ports;
    await waitFor(async () => (await listeningPorts(await app.pids())).includes(port), {
      timeout: 20_000,
      message: `nothing listened on ${port}\n${app.logTail()}`,
    });
  });

  test("without it no process of the program listens on any port", async () => {
    const { app } = await spawnWithInspectorAddresses(false, [
      "WEBKIT_INSPECTOR_SERVER",
      "WEBKIT_INSPECTOR_HTTP_SERVER",
    ]);
    await waitForWebProcesses(app);
    // Keep watching a while after start-up: a listener may only show up late.
    for (let look = 0; look < 20; look++) {
      assert.deepEqual(await listeningPorts(await app.pids()), [], "listening ports of the program");
      await sleep(100);
    }
    assert.equal(app.child.exitCode, null, `the program ended\n${app.logTail()}`);
  });

  test("a session is answered only with the switch, as browser plumea", async () => {
    await assert.rejects(startPlumea({ automation: false, sessionTimeout: 8_000 }));
    const app = await startPlumea();
    started.push(app);
    const capabilities = await app.driver.getCapabilities();
    assert.equal(capabilities.get("browserName"), "plumea");
  });

  test("a closed program leaves none of its folders behind", async () => {
    const app = await startPlumea();
    await app.close();
    await assert.rejects(stat(app.dirs.root), { code: "ENOENT" });
  });
});
