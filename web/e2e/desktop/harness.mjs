// Helpers for the desktop end-to-end suite: each test file starts the real program
// (build/bin/plumea) under WebKitWebDriver with folders of its own and drives the
// page through WebDriver, each program on a virtual display and a session bus of its own.
//
//   import { usePlumea, invoke } from "./harness.mjs";
//   const app = usePlumea({ env: { PLUMEA_AUTOMATION_PICK: "/tmp/x" } });
//   test("…", async () => { const r = await app.invoke("forget_workspace", {}); … });

import { spawn } from "node:child_process";
import { rmSync } from "node:fs";
import { mkdir, mkdtemp, readdir, readFile, readlink, realpath, rm, writeFile } from "node:fs/promises";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { after, afterEach, before } from "node:test";
import { fileURLToPath } from "node:url";
import { Builder, By, Capabilities, Key } from "selenium-webdriver";

import { startDisplay } from "./display.mjs";

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const PLUMEA_BINARY = process.env.PLUMEA_E2E_BINARY || path.join(REPO_ROOT, "build/bin/plumea");
export const PAGE_ORIGIN = "plumea://localhost";
export const APP_ID = "app.plumea.plumea";
const RESULTS_DIR = path.join(REPO_ROOT, "web/test-results/desktop");

const SESSION_TIMEOUT_MS = 30_000;
const SCRIPT_TIMEOUT_MS = 30_000;
// Starting a program and a file's set-up through its page, on a machine other builds
// and suites load too.
const SET_UP_TIMEOUT_MS = 150_000;
const LOG_LIMIT = 2_000_000;

// Every process group and temporary folder we made, so an interrupted run leaves
// nothing behind.
const liveGroups = new Set();
const tempFolders = new Set();
process.on("exit", () => {
  for (const pid of liveGroups) killGroup(pid, "SIGKILL");
  if (!process.env.PLUMEA_E2E_KEEP) {
    for (const folder of tempFolders) rmSync(folder, { recursive: true, force: true });
  }
});
for (const signal of ["SIGINT", "SIGTERM"]) {
  process.once(signal, () => process.exit(128 + os.constants.signals[signal]));
}

/**
 * A new empty folder (links resolved) under the system's temporary folder,
 * removed when the test file's process ends (kept with PLUMEA_E2E_KEEP=1).
 */
export async function tempFolder(label = "tmp") {
  const folder = await realpath(await mkdtemp(path.join(os.tmpdir(), `plumea-e2e-${label}-`)));
  tempFolders.add(folder);
  return folder;
}

function killGroup(pid, signal) {
  try {
    process.kill(-pid, signal);
  } catch {
    // Already gone.
  }
}

/** Resolves after `ms` milliseconds. */
export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Rejects with `message` when `promise` has not settled within `ms`. */
export function withTimeout(promise, ms, message) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(message)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

/**
 * Polls `probe` until it returns a truthy value and resolves with that value.
 * A probe that throws counts as "not yet"; its last error is named on time-out. An ended
 * automation session (the page's web process died) ends the wait at once.
 */
export async function waitFor(probe, { timeout = 20_000, interval = 50, message } = {}) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      // The driver ends the session when the page's web process dies: nothing can come.
      if (error?.name === "NoSuchSessionError") throw error;
      lastError = error;
    }
    if (Date.now() > deadline) {
      const why = lastError ? ` (last error: ${lastError.message ?? lastError})` : "";
      throw new Error(`${message ?? "condition not met"} within ${timeout} ms${why}`);
    }
    await sleep(interval);
  }
}

/** A TCP port on loopback that was free a moment ago. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Collects a child's output; keeps the newest part when it grows large. */
class OutputLog {
  #text = "";
  #mark = 0;

  append(chunk) {
    this.#text += chunk.toString();
    if (this.#text.length > LOG_LIMIT) {
      const cut = this.#text.length - LOG_LIMIT / 2;
      this.#text = this.#text.slice(cut);
      this.#mark = Math.max(0, this.#mark - cut);
    }
  }

  text() {
    return this.#text;
  }

  tail(lines = 40) {
    return this.#text
      .split("\n")
      .slice(-lines - 1)
      .join("\n");
  }

  /** What arrived since the previous call. */
  sinceMark() {
    const part = this.#text.slice(this.#mark);
    this.#mark = this.#text.length;
    return part;
  }
}

function spawnGroup(command, args, env, log) {
  const child = spawn(command, args, { env, detached: true, stdio: ["ignore", "pipe", "pipe"] });
  liveGroups.add(child.pid);
  child.stdout.on("data", (chunk) => log.append(chunk));
  child.stderr.on("data", (chunk) => log.append(chunk));
  const exited = new Promise((resolve) => {
    child.on("exit", (code, signal) => resolve({ code, signal }));
    child.on("error", (error) => {
      log.append(`${command}: ${error.message}\n`);
      resolve({ code: null, signal: null, error });
    });
  });
  return { child, exited };
}

async function stopGroup({ child, exited }) {
  if (child.exitCode === null && child.signalCode === null) {
    killGroup(child.pid, "SIGTERM");
    const done = await Promise.race([exited.then(() => true), sleep(3000).then(() => false)]);
    if (!done) killGroup(child.pid, "SIGKILL");
  }
  // The leader may be gone while members of its group (web processes) linger.
  killGroup(child.pid, "SIGKILL");
  await exited;
  liveGroups.delete(child.pid);
}

/**
 * A private session bus, so a test file's recording notification service or
 * other bus names never meet another file's. Start your own bus services on
 * `address` before handing the bus to startPlumea.
 */
export async function startBus() {
  const log = new OutputLog();
  const proc = spawnGroup(
    "dbus-daemon",
    ["--session", "--nofork", "--nosyslog", "--print-address=1"],
    process.env,
    log,
  );
  const address = await withTimeout(
    new Promise((resolve, reject) => {
      let text = "";
      proc.child.stdout.on("data", (chunk) => {
        text += chunk;
        const line = text.split("\n")[0];
        if (text.includes("\n") && line) resolve(line.trim());
      });
      proc.exited.then(() => reject(new Error(`dbus-daemon ended early:\n${log.tail()}`)));
    }),
    10_000,
    "dbus-daemon printed no address",
  );
  return { address, log, close: () => stopGroup(proc) };
}

/**
 * Fresh per-user folders under one temporary folder: HOME and every XDG_* base
 * folder the program reads. `dataDir` and `configDir` are the program's own.
 * Removed when the test file's process ends at the latest (kept with PLUMEA_E2E_KEEP=1).
 */
export async function makeUserDirs(label = "plumea") {
  const root = await mkdtemp(path.join(os.tmpdir(), `plumea-e2e-${label}-`));
  tempFolders.add(root);
  const dirs = {
    root,
    home: path.join(root, "home"),
    config: path.join(root, "config"),
    data: path.join(root, "data"),
    cache: path.join(root, "cache"),
    state: path.join(root, "state"),
    runtime: path.join(root, "runtime"),
  };
  for (const [key, dir] of Object.entries(dirs)) {
    if (key !== "root") await mkdir(dir, { recursive: true, mode: 0o700 });
  }
  dirs.configDir = path.join(dirs.config, APP_ID);
  dirs.dataDir = path.join(dirs.data, APP_ID);
  dirs.cacheDir = path.join(dirs.cache, APP_ID);
  return dirs;
}

// Variables of the calling shell that would leak into the program or point it
// at the wrong folders, bus or inspector.
const DROPPED_ENV = /^(XDG_|PLUMEA_|WEBKIT_INSPECTOR|DBUS_SESSION_BUS_ADDRESS$|SESSION_MANAGER$)/;

function programEnv(dirs, busAddress, extra, automation) {
  const env = {};
  for (const [key, value] of Object.entries(process.env)) {
    if (!DROPPED_ENV.test(key)) env[key] = value;
  }
  Object.assign(env, {
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_STATE_HOME: dirs.state,
    XDG_RUNTIME_DIR: dirs.runtime,
    DBUS_SESSION_BUS_ADDRESS: busAddress,
    NO_AT_BRIDGE: "1",
    GDK_BACKEND: "x11",
  });
  if (automation) env.PLUMEA_AUTOMATION = "1";
  for (const [key, value] of Object.entries(extra)) {
    if (value === undefined || value === null) delete env[key];
    else env[key] = String(value);
  }
  return env;
}

// Starts WebKitWebDriver on a free port. The port is only known to be free a
// moment before the driver binds it, so the driver must be seen listening on it
// itself (not some other process); a driver that could not bind is started again.
async function startDriver(env, log) {
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const proc = spawnGroup("WebKitWebDriver", [`--port=${port}`], env, log);
    const listening = await waitFor(
      async () => {
        if (proc.child.exitCode !== null || proc.child.signalCode !== null) return "ended";
        return (await listeningPorts([proc.child.pid])).includes(port) && "listening";
      },
      { timeout: 10_000, interval: 25, message: "WebKitWebDriver did not listen" },
    ).catch(async (error) => {
      await stopGroup(proc);
      throw error;
    });
    if (listening === "listening") return { port, proc };
    await stopGroup(proc);
    if (attempt === 3) throw new Error(`WebKitWebDriver ended at start:\n${log.tail()}`);
    log.append(`[harness] WebKitWebDriver could not start on port ${port}; trying another\n`);
  }
}

/** The pids of the direct children of `pid` (the driver's child is the program). */
export async function childPids(pid) {
  const tasks = await readdir(`/proc/${pid}/task`).catch(() => []);
  const pids = [];
  for (const task of tasks) {
    const children = await readFile(`/proc/${pid}/task/${task}/children`, "utf8").catch(() => "");
    pids.push(...children.split(" ").filter(Boolean).map(Number));
  }
  return pids;
}

let appCounter = 0;

function defaultLabel() {
  const file = process.argv[1] ? path.basename(process.argv[1]) : "plumea";
  return file.replace(/\.test\.mjs$/, "").replace(/[^\w.-]/g, "_");
}

/**
 * Starts WebKitWebDriver and through it a fresh Plumea, and waits until its page
 * has loaded. Options:
 *   env         extra environment (a null value removes a variable)
 *   pick        shorthand for PLUMEA_AUTOMATION_PICK (a path, an array of paths, or "cancel")
 *   bus         a bus from startBus() (default: a new private one, closed with the app)
 *   dirs        folders from makeUserDirs() (default: new ones; reuse them to restart
 *               the program on the same data; they are then not removed on close)
 *   automation  false to start without PLUMEA_AUTOMATION (session creation then fails)
 *   args        extra program arguments
 *   sessionTimeout  milliseconds to wait for the session (default 30 s)
 *   binary, browserName, waitForPage  to drive another WebKitGTK program (benchmarks)
 * Resolves to an app: { driver, dirs, bus, env, invoke(name, args), open(route),
 * evaluate(fn, ...args), log(), logTail(n), close() }.
 */
export async function startPlumea(options = {}) {
  const label = options.label ?? `${defaultLabel()}-${++appCounter}`;
  const binary = options.binary ?? PLUMEA_BINARY;
  const ownsDirs = !options.dirs;
  const dirs = options.dirs ?? (await makeUserDirs(label));
  const ownsBus = !options.bus;
  const bus = options.bus ?? (await startBus());
  const extra = { ...(options.env ?? {}) };
  if (options.pick !== undefined) {
    extra.PLUMEA_AUTOMATION_PICK = Array.isArray(options.pick) ? options.pick.join("\n") : options.pick;
  }
  const log = new OutputLog();
  let screen;
  let env;
  let port;
  let proc;
  try {
    screen = await startDisplay();
    env = programEnv(dirs, bus.address, { ...screen.env, ...extra }, options.automation !== false);
    ({ port, proc } = await startDriver(env, log));
  } catch (error) {
    await screen?.close();
    if (ownsBus) await bus.close();
    if (ownsDirs) await rm(dirs.root, { recursive: true, force: true });
    throw error;
  }

  let driver;
  let closed = false;
  const close = async () => {
    if (closed) return;
    closed = true;
    if (driver) {
      // Ending the session closes the program's window, and WebKitWebDriver then answers
      // the delete with "no such window": that is the session ending as asked.
      await withTimeout(driver.quit(), 10_000, "deleting the session timed out").catch((error) => {
        if (error?.name !== "NoSuchWindowError") log.append(`[harness] deleting the session: ${error}\n`);
      });
    }
    await stopGroup(proc);
    await screen.close();
    if (ownsBus) await bus.close();
    await mkdir(RESULTS_DIR, { recursive: true });
    await writeFile(path.join(RESULTS_DIR, `${label}.log`), log.text());
    if (ownsDirs && !process.env.PLUMEA_E2E_KEEP) {
      await rm(dirs.root, { recursive: true, force: true });
    }
  };

  try {
    const capabilities = new Capabilities({
      browserName: options.browserName ?? "plumea",
      "webkitgtk:browserOptions": { binary, args: options.args ?? [] },
    });
    const pending = new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities(capabilities)
      .build();
    // A program that does not allow automation never answers POST /session.
    // Failures surface through `session` below; keep the driver's own promise quiet.
    pending.catch(() => {});
    const session = pending.getSession();
    session.catch(() => {});
    const timeout = options.sessionTimeout ?? SESSION_TIMEOUT_MS;
    await withTimeout(
      Promise.race([session, proc.exited.then(() => Promise.reject(new Error("WebKitWebDriver ended")))]),
      timeout,
      `no automation session within ${timeout} ms (does ${binary} run with PLUMEA_AUTOMATION=1?)`,
    );
    driver = pending;
    await driver.manage().setTimeouts({ script: SCRIPT_TIMEOUT_MS, pageLoad: 30_000, implicit: 0 });
    if (options.waitForPage !== false) await waitForPage(driver);
  } catch (error) {
    await close();
    error.message += `\n--- program output (${label}) ---\n${log.tail(60)}`;
    throw error;
  }

  return {
    label,
    driver,
    dirs,
    bus,
    env,
    ...pageActions(() => driver),
    screenshot: () => driver.takeScreenshot(),
    invoke: (name, args) => invoke(driver, name, args),
    open: (route) => openRoute(driver, route),
    evaluate: (fn, ...args) => evaluate(driver, fn, ...args),
    log: () => log.text(),
    logTail: (lines) => log.tail(lines),
    logSinceMark: () => log.sinceMark(),
    exited: proc.exited,
    programPids: () => childPids(proc.child.pid),
    close,
  };
}

/** Every pid below `pid` (not `pid` itself). */
export async function descendantPids(pid) {
  const found = [];
  for (const child of await childPids(pid)) found.push(child, ...(await descendantPids(child)));
  return found;
}

/** The program name of `pid` (its /proc comm), or null when it is gone. */
export async function processName(pid) {
  return (await readFile(`/proc/${pid}/comm`, "utf8").catch(() => "")).trim() || null;
}

async function listeningInodes() {
  const ports = new Map();
  for (const table of ["/proc/net/tcp", "/proc/net/tcp6"]) {
    const text = await readFile(table, "utf8").catch(() => "");
    for (const line of text.split("\n").slice(1)) {
      const fields = line.trim().split(/\s+/);
      if (fields[3] === "0A") ports.set(fields[9], parseInt(fields[1].split(":").pop(), 16));
    }
  }
  return ports;
}

/** The TCP ports that `pids` listen on (sorted, no repeats). */
export async function listeningPorts(pids) {
  const listening = await listeningInodes();
  const ports = new Set();
  for (const pid of pids) {
    const fds = await readdir(`/proc/${pid}/fd`).catch(() => []);
    for (const fd of fds) {
      const target = await readlink(`/proc/${pid}/fd/${fd}`).catch(() => "");
      const inode = /^socket:\[(\d+)\]$/.exec(target)?.[1];
      if (inode && listening.has(inode)) ports.add(listening.get(inode));
    }
  }
  return [...ports].sort((a, b) => a - b);
}

/**
 * Starts the program directly, without WebKitWebDriver (and so without a
 * session), on fresh or given folders and a private bus. Options: env, dirs, bus,
 * automation (default false here), args. Resolves to { child, pid, dirs, bus,
 * exited, pids(), log(), close() }; `exited` resolves to { code, signal }.
 */
export async function spawnPlumea(options = {}) {
  const label = options.label ?? `${defaultLabel()}-direct-${++appCounter}`;
  const ownsDirs = !options.dirs;
  const dirs = options.dirs ?? (await makeUserDirs(label));
  const ownsBus = !options.bus;
  const bus = options.bus ?? (await startBus());
  const screen = await startDisplay();
  const env = programEnv(
    dirs,
    bus.address,
    { ...screen.env, ...(options.env ?? {}) },
    options.automation === true,
  );
  const log = new OutputLog();
  const proc = spawnGroup(options.binary ?? PLUMEA_BINARY, options.args ?? [], env, log);
  let closed = false;
  return {
    label,
    child: proc.child,
    pid: proc.child.pid,
    dirs,
    bus,
    env,
    exited: proc.exited,
    pids: async () => [proc.child.pid, ...(await descendantPids(proc.child.pid))],
    log: () => log.text(),
    logTail: (lines) => log.tail(lines),
    close: async () => {
      if (closed) return;
      closed = true;
      await stopGroup(proc);
      await screen.close();
      if (ownsBus) await bus.close();
      await mkdir(RESULTS_DIR, { recursive: true });
      await writeFile(path.join(RESULTS_DIR, `${label}.log`), log.text());
      if (ownsDirs && !process.env.PLUMEA_E2E_KEEP) await rm(dirs.root, { recursive: true, force: true });
    },
  };
}

/**
 * Chooses the folder the program's picker answers with (its `pick` option) through File →
 * "Choose Workspace...", closes the menu and waits until the page remembers the folder.
 */
export async function chooseWorkspace(app) {
  await app.chooseFromMenu("File", "Choose Workspace...");
  await app.press(Key.ESCAPE);
  await waitFor(() => app.evaluate(() => localStorage.getItem("plumea-workspace-path")), {
    message: "the workspace was not chosen",
  });
}

/**
 * Opens `route` and waits until the note store has loaded the folder the page restores
 * on every load (its "plumea:notes-loaded" mark): an entry added before then has no
 * folder to go to. The bound is generous: a folder of hundreds of notes read again after
 * every reload takes tens of seconds on a machine other suites load.
 */
/**
 * Scrolls the notes list, a pane at a time from its top (and round again from the end), until
 * a row matching the CSS `selector` is drawn, as a user scrolls to a row: the list draws only
 * the rows near its view.
 */
export async function scrollNotesListTo(app, selector, { timeout = 20_000 } = {}) {
  await app.evaluate(() => {
    const pane = document.querySelector("[data-row-index]")?.closest(".overflow-y-auto");
    if (pane) pane.scrollTop = 0;
  });
  await waitFor(
    () =>
      app.evaluate((selector) => {
        const found = document.querySelector(selector);
        if (found) {
          found.scrollIntoView({ block: "nearest" });
          return true;
        }
        const pane = document.querySelector("[data-row-index]")?.closest(".overflow-y-auto");
        if (!pane) return false;
        // Past the end, back to the top: the rows drawn a moment later may be above.
        const atEnd = pane.scrollTop + pane.clientHeight >= pane.scrollHeight - 1;
        pane.scrollTop = atEnd ? 0 : pane.scrollTop + Math.max(1, pane.clientHeight * 0.8);
        return false;
      }, selector),
    { timeout, interval: 100, message: `no row of the notes list matches ${selector}` },
  );
}

export async function openWithNotesLoaded(app, route, { timeout = 60_000 } = {}) {
  await app.open(route);
  await waitFor(() => app.evaluate(() => performance.getEntriesByName("plumea:notes-loaded").length > 0), {
    timeout,
    message: "the workspace's notes never loaded",
  });
}

export const FAKE_OPENAI_SCRIPT = path.join(REPO_ROOT, "tests/fake_openai/fake_openai.py");

/**
 * Starts the loopback fake of the OpenAI API (tests/fake_openai). Resolves to
 * { url, port, control(path, body), log(), close() }, or null when this tree has
 * no fake. Hand `url` to the program as PLUMEA_OPENAI_BASE_URL. `control` talks to
 * the fake's own /_fake/ endpoints (see the script's header).
 */
export async function startFakeOpenAi() {
  const present = await readFile(FAKE_OPENAI_SCRIPT).then(
    () => true,
    () => false,
  );
  if (!present) return null;
  const log = new OutputLog();
  const proc = spawnGroup("python3", [FAKE_OPENAI_SCRIPT, "--port", "0"], process.env, log);
  const port = await waitFor(
    () => {
      if (proc.child.exitCode !== null) throw new Error(`the fake ended:\n${log.tail()}`);
      const match = /^PORT (\d+)$/m.exec(log.text());
      return match && Number(match[1]);
    },
    { timeout: 10_000, message: "the OpenAI fake printed no port" },
  );
  const url = `http://127.0.0.1:${port}`;
  return {
    url,
    port,
    control: async (route, body) => {
      const response = await fetch(`${url}/_fake/${route}`, {
        method: body === undefined ? "GET" : "POST",
        headers: { "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      return response.json().catch(() => null);
    },
    log: () => log.text(),
    close: () => stopGroup(proc),
  };
}

/** A file name for a test case's name. */
function fileNamePart(text) {
  return (
    text
      .replace(/[^\w.-]+/g, "_")
      .replace(/^_+|_+$/g, "")
      .slice(0, 80) || "case"
  );
}

// WebKit writes each console message of the page as a line
// "<script>:<line>:<column>: CONSOLE <LEVEL> <message>".
const CONSOLE_LINE = /(^|: )CONSOLE [A-Z]+ /;

/**
 * Shows why the case `caseName` failed: the program's own output and the page's
 * console messages since the previous case, and a screenshot saved beside the
 * program logs in web/test-results/desktop/. Safe to call on a program that died.
 */
export async function reportFailure(app, caseName) {
  const output = (app.logSinceMark?.() ?? "").split("\n");
  const consoleLines = output.filter((line) => CONSOLE_LINE.test(line));
  const programLines = output.filter((line) => !CONSOLE_LINE.test(line));
  let screenshot;
  try {
    const png = await withTimeout(app.screenshot(), 10_000, "the screenshot timed out");
    screenshot = path.join(RESULTS_DIR, `${app.label}-${fileNamePart(caseName)}.png`);
    await mkdir(RESULTS_DIR, { recursive: true });
    await writeFile(screenshot, png, "base64");
  } catch (error) {
    screenshot = `none (${error.message.split("\n")[0]})`;
  }
  const section = (title, lines) =>
    `--- ${title} during "${caseName}" ---\n${lines.slice(-80).join("\n").trim() || "(none)"}`;
  console.log(
    [
      section(`program output (${app.label})`, programLines),
      section("page console", consoleLines),
      `--- screenshot: ${path.relative(REPO_ROOT, screenshot) || screenshot}`,
    ].join("\n"),
  );
}

/**
 * Starts one Plumea for the test file (before all its tests) and closes it after
 * them. The returned object gains the app's fields once the `before` hook ran.
 * `options` are startPlumea's, or a function (may be async) that makes them in the
 * `before` hook (e.g. once a workspace is seeded). `prepare(app)`, an option, runs once
 * after the first start: the file's set-up through the page (node runs a file's
 * top-level `before` hooks side by side, so a second hook would not wait for the app).
 * When a case fails, its program output, page console and a screenshot are reported
 * (reportFailure) and the program is started again on the same folders, so the next
 * case meets a clean program and not the dialog or half-typed text the failure left.
 */
export function usePlumea(options = {}) {
  const app = {};
  let settled;
  let ownDirs;
  let ownBus;
  const start = async () => Object.assign(app, await startPlumea(settled));
  const setUp = async () => {
    const given = typeof options === "function" ? await options() : options;
    ownDirs = given.dirs ? null : await makeUserDirs(given.label ?? defaultLabel());
    ownBus = given.bus ? null : await startBus();
    settled = { ...given, dirs: given.dirs ?? ownDirs, bus: given.bus ?? ownBus };
    await start();
    await given.prepare?.(app);
  };
  before(
    async () => {
      // node names only "failed running before hook" for a failed top-level hook: say why here.
      try {
        await withTimeout(setUp(), SET_UP_TIMEOUT_MS, `the set-up took longer than ${SET_UP_TIMEOUT_MS} ms`);
      } catch (error) {
        console.log(`--- the set-up failed: ${error?.stack ?? error}`);
        if (app.close) await reportFailure(app, "set-up");
        throw error;
      }
    },
    { timeout: SET_UP_TIMEOUT_MS + 30_000 },
  );
  afterEach(
    async (t) => {
      if (t.passed) {
        app.logSinceMark?.();
        return;
      }
      if (!app.close) return;
      await reportFailure(app, t.name);
      await app.close();
      await start();
    },
    { timeout: SET_UP_TIMEOUT_MS },
  );
  after(
    async () => {
      await app.close?.();
      await ownBus?.close();
      if (ownDirs && !process.env.PLUMEA_E2E_KEEP) await rm(ownDirs.root, { recursive: true, force: true });
    },
    { timeout: 30_000 },
  );
  return app;
}

// ---- Finding and acting on the page ----
//
// The page re-renders under the driver (a store update, a dialog opening or closing),
// so an element found a moment ago may be gone when it is used. UI steps therefore
// never keep an element across steps: each step names what it acts on with a locator,
// and `act` finds it afresh, acts, and when the reference went stale (or another layer
// took the click, or the element could not take input yet) finds it again and retries
// within a bound. None of those errors means the action happened, so a retry never
// does it twice. The app from startPlumea/usePlumea carries these as methods:
//
//   import { by } from "./harness.mjs";
//   await app.chooseFromMenu("File", "Choose Workspace...");
//   await app.typeAtEnd(by.label("Note content"), "more text");
//   await app.click([by.dialog("Rename note"), by.button("Rename note")]); // a button in a dialog
//   assert.equal(await app.value([by.dialog("Rename note"), by.css("input")]), "Plan");

/** `text` as an XPath string literal (XPath 1.0 has no escapes: quotes are concatenated). */
export function xpathLiteral(text) {
  if (!text.includes("'")) return `'${text}'`;
  if (!text.includes('"')) return `"${text}"`;
  return `concat('${text.split("'").join(`', "'", '`)}')`;
}

/** Locators for what the page's UI is made of, by what the user sees. */
export const by = {
  css: (selector) => By.css(selector),
  id: (id) => By.id(id),
  xpath: (expression) => By.xpath(expression),
  /** Any element whose aria-label is exactly `label`. */
  label: (label) => By.css(`[aria-label=${JSON.stringify(label)}]`),
  /** Any element (or `tag`) whose whole text is `text`. */
  text: (text, tag = "*") => By.xpath(`//${tag}[normalize-space()=${xpathLiteral(text)}]`),
  button: (text) => By.xpath(`//button[normalize-space()=${xpathLiteral(text)}]`),
  /** A top-level entry of the window's menu bar ("File", "Edit", …). */
  menu: (name) => By.xpath(`//*[@role='menubar']//*[normalize-space()=${xpathLiteral(name)}]`),
  menuItem: (text) => By.xpath(`//*[@role='menuitem'][normalize-space()=${xpathLiteral(text)}]`),
  option: (text) => By.xpath(`//*[@role='option'][normalize-space()=${xpathLiteral(text)}]`),
  tab: (text) => By.xpath(`//*[@role='tab'][normalize-space()=${xpathLiteral(text)}]`),
  /** An open dialog (or alert dialog) by its heading; `{ prefix: true }` lets the heading go on after `title`. */
  dialog: (title, { prefix = false } = {}) => {
    const heading = prefix
      ? `starts-with(normalize-space(), ${xpathLiteral(title)})`
      : `normalize-space()=${xpathLiteral(title)}`;
    return By.xpath(`//*[@role='dialog' or @role='alertdialog'][.//h2[${heading}]]`);
  },
  /** The button that opens a note in the notes list, by the note's title. */
  note: (title) => By.xpath(`//*[@data-note][.//span[normalize-space()=${xpathLiteral(title)}]]/button[1]`),
};

const RETRIED_ERRORS = new Set([
  "StaleElementReferenceError",
  "ElementClickInterceptedError",
  "ElementNotInteractableError",
]);
const ACT_TIMEOUT_MS = 10_000;

function describeTarget(target) {
  const steps = Array.isArray(target) ? target : [target];
  return steps.map((step) => `${step.using}=${step.value}`).join(" >> ");
}

// Inside an element, an XPath from the document root ("//button") would still search
// the whole document: make it relative to the element.
function withinElement(locator) {
  if (locator.using === "xpath" && locator.value.startsWith("/")) return By.xpath(`.${locator.value}`);
  return locator;
}

/**
 * The elements `target` names now, in document order: a locator, or an array of them,
 * each searched within every match of the one before.
 */
async function locateAll(driver, target) {
  const steps = Array.isArray(target) ? target : [target];
  let found = await driver.findElements(steps[0]);
  for (const step of steps.slice(1)) {
    const inner = [];
    for (const scope of found) inner.push(...(await scope.findElements(withinElement(step))));
    found = inner;
  }
  return found;
}

// The first of `elements` that is shown (or the first at all with `visible` false).
async function firstShown(elements, visible) {
  if (!visible) return elements[0] ?? null;
  for (const element of elements) if (await element.isDisplayed()) return element;
  return null;
}

/**
 * Finds `target` afresh and resolves with `action(element)` on its first visible match
 * (first match with `visible: false`). Waits until there is one (and it is enabled,
 * with `enabled: true`), and retries on a stale reference, a click
 * another layer took or an element not ready for input, until `timeout` (10 s). Keep
 * one user step per call: a retry repeats the whole `action`.
 */
export async function act(
  driver,
  target,
  action,
  { timeout = ACT_TIMEOUT_MS, visible = true, enabled = false } = {},
) {
  const deadline = Date.now() + timeout;
  let why = "was not found";
  for (;;) {
    try {
      const elements = await locateAll(driver, target);
      const element = await firstShown(elements, visible);
      if (element && (!enabled || (await element.isEnabled()))) return await action(element);
      why = !elements.length ? "was not found" : !element ? "stayed hidden" : "stayed disabled";
    } catch (error) {
      if (!RETRIED_ERRORS.has(error?.name)) throw error;
      why = `kept failing (last: ${error.name}: ${error.message})`;
    }
    if (Date.now() > deadline) throw new Error(`${describeTarget(target)} ${why} within ${timeout} ms`);
    await sleep(50);
  }
}

/**
 * The page's UI steps on the driver `getDriver()` returns. Each step finds its element
 * afresh (see `act`); `options` are act's ({ timeout, visible, enabled }).
 */
export function pageActions(getDriver) {
  const on = (target, action, options) => act(getDriver(), target, action, options);
  const isShown = async (target) => Boolean(await firstShown(await locateAll(getDriver(), target), true));
  // A trigger that says its popup is open (aria-expanded, or Radix's data-state) is still drawing
  // it: on a busy machine the opening animation's first frame can take seconds, and until then
  // the popup is not displayed. A second click would close it again.
  const saysOpen = async (target) => {
    try {
      const element = await firstShown(await locateAll(getDriver(), target), true);
      if (!element) return false;
      const expanded = await element.getAttribute("aria-expanded");
      return expanded === "true" || (await element.getAttribute("data-state")) === "open";
    } catch (error) {
      if (RETRIED_ERRORS.has(error?.name)) return true; // drawn again meanwhile: look next round
      throw error;
    }
  };
  const openUntil = (trigger, shown, timeout) =>
    waitFor(
      async () => {
        if (await isShown(shown)) return true;
        if (!(await saysOpen(trigger))) await on(trigger, (element) => element.click());
        return waitFor(() => isShown(shown), { timeout: 3_000 }).catch(() => false);
      },
      { timeout, message: `${describeTarget(trigger)} never showed ${describeTarget(shown)}` },
    );
  // A popup can close again before its choice is clicked (a re-render right after the program
  // starts, as the first notes arrive): then it is opened again, within the same time limit.
  // A click the driver aimed at a choice that went away meanwhile lands on whatever lies below
  // and still succeeds: with `shows`, what the choice opens, the choice counts only once that
  // is there, and is made again otherwise.
  const openAndChoose = (trigger, choice, timeout, shows) =>
    waitFor(
      async () => {
        if (shows && (await isShown(shows))) return true;
        await openUntil(trigger, choice, timeout);
        // A failure here is retried by waitFor, and named in its message if time runs out.
        await on(choice, (element) => element.click(), { timeout: 3_000 });
        return !shows || waitFor(() => isShown(shows), { timeout: 5_000 }).catch(() => false);
      },
      {
        timeout,
        message: `${describeTarget(choice)} in ${describeTarget(trigger)} could not be chosen${
          shows ? ` to show ${describeTarget(shows)}` : ""
        }`,
      },
    );
  return {
    act: on,
    /** Waits until `target` is there (and visible). */
    find: (target, options) => on(target, () => true, options),
    /** Whether `target` is there now (and visible unless `{ visible: false }`), without waiting. */
    present: async (target, { visible = true } = {}) => {
      try {
        return Boolean(await firstShown(await locateAll(getDriver(), target), visible));
      } catch (error) {
        if (RETRIED_ERRORS.has(error?.name)) return false;
        throw error;
      }
    },
    click: (target, options) => on(target, (element) => element.click(), options),
    /** Types into `target` as the user would (selenium's `Key` values allowed). */
    type: (target, ...keys) => on(target, (element) => element.sendKeys(...keys)),
    /**
     * Replaces the text of an input with `text`: selects it all and types over it. The
     * driver's clear() empties the field without an input event, so the page's state keeps
     * the old text, and any redraw before the first key puts it back (the typing then lands
     * after it). Typed over a selection, every change reaches the page as the user's would.
     */
    retype: (target, text) =>
      on(target, async (element) => {
        await getDriver().executeScript("arguments[0].focus(); arguments[0].select();", element);
        await element.sendKeys(text);
      }),
    /** Clicks a text field, puts the caret at its end and types there. */
    typeAtEnd: (target, ...keys) =>
      on(target, async (element) => {
        await element.click();
        await getDriver().executeScript(
          "const field = arguments[0]; field.setSelectionRange(field.value.length, field.value.length);",
          element,
        );
        await element.sendKeys(...keys);
      }),
    /**
     * Clicks `trigger` (a button that opens a menu, list, dialog or popover) until `shown`
     * is there. A click that a re-render swallowed, or one before the page listened, is
     * made again; each click gets a few seconds to show its result first.
     */
    openUntil: (trigger, shown, { timeout = 20_000 } = {}) => openUntil(trigger, shown, timeout),
    /**
     * Opens `trigger` (see openUntil) and clicks `choice` in what it opened; with `shows`, until
     * that (the dialog the choice opens, say) is there.
     */
    openAndChoose: (trigger, choice, { timeout = 20_000, shows } = {}) =>
      openAndChoose(trigger, choice, timeout, shows),
    /** Opens the menu bar's `menu` and chooses `item` in it (see openAndChoose). */
    chooseFromMenu: (menu, item, { timeout = 20_000 } = {}) =>
      openAndChoose(by.menu(menu), by.menuItem(item), timeout, undefined),
    /** Sends keys to whatever has the focus (Escape, shortcuts). */
    press: (...keys) =>
      on(By.css("body"), async () => (await getDriver().switchTo().activeElement()).sendKeys(...keys), {
        visible: false,
      }),
    value: (target, options) => on(target, (element) => element.getAttribute("value"), options),
    text: (target, options) => on(target, (element) => element.getText(), options),
    attribute: (target, name, options) => on(target, (element) => element.getAttribute(name), options),
    /** Waits until nothing visible matches `target` any more. */
    gone: (target, { timeout = ACT_TIMEOUT_MS } = {}) =>
      waitFor(async () => !(await firstShown(await locateAll(getDriver(), target), true)), {
        timeout,
        message: `${describeTarget(target)} stayed`,
      }),
  };
}

// Set on a document the harness is about to leave: a document that carries it is the old one.
const LEAVING_MARK = "__plumeaHarnessLeaving";

/** Waits until the current document has loaded from the embedded origin. */
export async function waitForPage(driver, { timeout = 20_000 } = {}) {
  await waitFor(
    () =>
      driver.executeScript(
        "return document.readyState === 'complete' && location.origin === arguments[0] && !window[arguments[1]];",
        PAGE_ORIGIN,
        LEAVING_MARK,
      ),
    { timeout, message: `the page at ${PAGE_ORIGIN} did not finish loading` },
  );
}

/**
 * Navigates the main view to a route of the page ("/todos") and waits for the new document.
 * The driver may answer the navigation before the view has even started it (the old document,
 * at the same address, still stands complete), so the old one is marked first and the wait
 * ends only on a document without the mark; a script sent before then would die with the old one.
 */
export async function openRoute(driver, route) {
  await driver.executeScript("window[arguments[0]] = true;", LEAVING_MARK).catch(() => {});
  await driver.get(`${PAGE_ORIGIN}${route}`);
  await waitForPage(driver);
}

/** Runs `fn` in the page with JSON-serialisable `args` and returns its result. */
export function evaluate(driver, fn, ...args) {
  return driver.executeScript(`return (${fn}).apply(null, arguments);`, ...args);
}

/**
 * Calls a command through the page's bridge. Resolves to { ok: true, value } or
 * { ok: false, error } with the JSON value the bridge replied or rejected with.
 * Without `args` the command is invoked with no argument at all.
 */
export function invoke(driver, name, args) {
  return driver.executeAsyncScript(
    `const [name, args, hasArgs, done] = arguments;
     const shell = window.__plumeaShell;
     if (!shell) { done({ ok: false, error: { harness: "window.__plumeaShell is missing" } }); return; }
     const asJson = (value) => value === undefined ? null :
       value instanceof Error ? { thrownError: String(value) } : value;
     let call;
     try { call = hasArgs ? shell.invoke(name, args) : shell.invoke(name); }
     catch (e) { done({ ok: false, error: asJson(e), threw: true }); return; }
     Promise.resolve(call).then(
       (value) => done({ ok: true, value: asJson(value) }),
       (error) => done({ ok: false, error: asJson(error) }));`,
    name,
    args === undefined ? null : args,
    args !== undefined,
  );
}
