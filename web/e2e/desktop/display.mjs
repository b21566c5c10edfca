// A virtual X display for one program. Each program the harness starts gets its own,
// so which window has the focus is that program's business alone: on one shared
// display, another test file's windows opening and closing move the focus at moments
// no case chooses, and the page checks the disk each time its window gains focus.

import { spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { readFileSync, rmSync } from "node:fs";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";

const SCREEN = "1600x1000x24";
const START_TIMEOUT_MS = 15_000;
const STOP_TIMEOUT_MS = 3_000;

// Displays still running, so an interrupted run leaves no server, lock or socket behind.
const liveDisplays = new Set();
process.on("exit", () => {
  for (const display of liveDisplays) display.killNow();
});

/**
 * One MIT-MAGIC-COOKIE-1 entry for any host and any display number (family
 * FamilyWild, empty address and number), in the Xauthority file format: each field
 * a big-endian 16-bit length and its bytes, after a 16-bit family. The server takes
 * every cookie of its -auth file; a client finds this entry whatever number the
 * server chose for itself.
 */
export function wildcardCookieEntry(cookie) {
  const field = (bytes) => {
    const length = Buffer.alloc(2);
    length.writeUInt16BE(bytes.length);
    return Buffer.concat([length, bytes]);
  };
  const family = Buffer.from([0xff, 0xff]);
  const empty = Buffer.alloc(0);
  return Buffer.concat([
    family,
    field(empty),
    field(empty),
    field(Buffer.from("MIT-MAGIC-COOKIE-1")),
    field(cookie),
  ]);
}

function lockPath(number) {
  return `/tmp/.X${number}-lock`;
}

function socketPath(number) {
  return `/tmp/.X11-unix/X${number}`;
}

/** The server's lock and socket, when the lock still names this server. */
function removeOwnLeftovers(number, pid) {
  let owner = "";
  try {
    owner = readFileSync(lockPath(number), "utf8").trim();
  } catch {
    return;
  }
  if (Number(owner) !== pid) return;
  rmSync(lockPath(number), { force: true });
  rmSync(socketPath(number), { force: true });
}

/**
 * Starts Xvfb on the first free display number (the server picks it and says which).
 * Resolves to { display, authority, env, log(), close() }: `env` holds DISPLAY and
 * XAUTHORITY for the program; `close` ends the server and removes its files.
 */
export async function startDisplay() {
  const folder = await mkdtemp(path.join(os.tmpdir(), "plumea-e2e-display-"));
  const authority = path.join(folder, "Xauthority");
  await writeFile(authority, wildcardCookieEntry(randomBytes(16)), { mode: 0o600 });

  let output = "";
  const server = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", SCREEN, "-nolisten", "tcp", "-auth", authority],
    { detached: true, stdio: ["ignore", "pipe", "pipe", "pipe"] },
  );
  server.stdout.on("data", (chunk) => (output += chunk));
  server.stderr.on("data", (chunk) => (output += chunk));
  const exited = new Promise((resolve) => {
    server.on("exit", resolve);
    server.on("error", (error) => {
      output += `Xvfb: ${error.message}\n`;
      resolve();
    });
  });

  let number = null;
  const record = {
    killNow() {
      try {
        process.kill(-server.pid, "SIGKILL");
      } catch {
        // Already gone.
      }
      if (number !== null) removeOwnLeftovers(number, server.pid);
      rmSync(folder, { recursive: true, force: true });
    },
  };
  liveDisplays.add(record);

  const close = async () => {
    if (!liveDisplays.delete(record)) return;
    if (server.exitCode === null && server.signalCode === null) {
      // On SIGTERM the server removes its own lock and socket.
      try {
        process.kill(-server.pid, "SIGTERM");
      } catch {
        // Already gone.
      }
      const stopped = await Promise.race([
        exited.then(() => true),
        new Promise((resolve) => setTimeout(() => resolve(false), STOP_TIMEOUT_MS)),
      ]);
      if (!stopped) record.killNow();
      await exited;
    }
    if (number !== null) removeOwnLeftovers(number, server.pid);
    await rm(folder, { recursive: true, force: true });
  };

  try {
    number = await new Promise((resolve, reject) => {
      let said = "";
      const timer = setTimeout(() => reject(new Error("Xvfb named no display")), START_TIMEOUT_MS);
      server.stdio[3].on("data", (chunk) => {
        said += chunk;
        const match = /^(\d+)\n/.exec(said);
        if (match) {
          clearTimeout(timer);
          resolve(Number(match[1]));
        }
      });
      exited.then(() => {
        clearTimeout(timer);
        reject(new Error("Xvfb ended at start"));
      });
    });
  } catch (error) {
    await close();
    throw new Error(`${error.message}:\n${output}`);
  }

  const display = `:${number}`;
  return {
    display,
    authority,
    env: { DISPLAY: display, XAUTHORITY: authority },
    log: () => output,
    close,
  };
}
