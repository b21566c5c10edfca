// Helpers for the browser-mode suite: the built page (dist/) served on loopback and
// opened in Debian's Chromium through playwright-core. Every page gets a browser
// context of its own (fresh storage), and the folder picker can answer with a
// folder of the origin-private file system, which tests fill and read back.
//
//   import { useBrowser, VIEWPORTS } from "./harness.mjs";
//   const browser = useBrowser();
//   test("…", async () => {
//     const tab = await browser.open("/todos", { viewport: VIEWPORTS.narrow, folder: "notes" });
//     …
//     tab.assertNoConsoleErrors();
//   });

import assert from "node:assert/strict";
import { createReadStream } from "node:fs";
import { mkdir, mkdtemp, rm, stat } from "node:fs/promises";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, afterEach, before } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const DIST_DIR = process.env.PLUMEA_E2E_DIST || path.join(REPO_ROOT, "dist");
export const CHROMIUM = "/usr/bin/chromium";
const RESULTS_DIR = path.join(REPO_ROOT, "web/test-results/browser");
const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/** Window sizes: the page switches to its narrow layouts below 768 px. */
export const VIEWPORTS = {
  desktop: { width: 1280, height: 800 },
  wide: { width: 1440, height: 920 },
  medium: { width: 1024, height: 700 },
  narrow: { width: 390, height: 844 },
};

const CONTENT_TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".txt": "text/plain; charset=utf-8",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/vnd.microsoft.icon",
  ".woff2": "font/woff2",
};

async function fileAt(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  const resolved = path.resolve(root, `.${path.posix.normalize(decoded)}`);
  if (resolved !== root && !resolved.startsWith(root + path.sep)) return null;
  try {
    return (await stat(resolved)).isFile() ? resolved : null;
  } catch {
    return null;
  }
}

/**
 * Serves `root` on 127.0.0.1 with the history fallback a single-page app needs:
 * any path that names no file gets index.html. Resolves to { origin, close() }.
 */
export async function serveDist(root = DIST_DIR) {
  const index = path.join(root, "index.html");
  await stat(index).catch(() => {
    throw new Error(`${index} is missing: build the page first (cd web && npm run build)`);
  });
  const server = http.createServer(async (request, response) => {
    const urlPath = new URL(request.url, "http://localhost").pathname;
    const file = (await fileAt(root, urlPath)) ?? index;
    const type = CONTENT_TYPES[path.extname(file)] ?? "application/octet-stream";
    response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" });
    if (request.method === "HEAD") response.end();
    else createReadStream(file).pipe(response);
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

/**
 * Debian's Chromium, headless, with a fresh profile of its own. Its home and XDG
 * folders are a temporary folder too (its crash handler writes "Crash Reports" into
 * the configuration folder whatever the profile), removed when the browser closes;
 * `browser.homeFolder` names it.
 */
export async function launchChromium() {
  const home = await mkdtemp(path.join(os.tmpdir(), "plumea-e2e-chromium-"));
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, "config"),
    XDG_CACHE_HOME: path.join(home, "cache"),
    XDG_DATA_HOME: path.join(home, "data"),
  };
  let browser;
  try {
    browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS, env });
  } catch (error) {
    await rm(home, { recursive: true, force: true });
    throw error;
  }
  browser.on("disconnected", () => rm(home, { recursive: true, force: true }).catch(() => {}));
  browser.homeFolder = home;
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    await rm(home, { recursive: true, force: true });
  };
  return browser;
}

// Runs in the page before its own scripts: the folder picker answers with a
// folder of the origin-private file system (or as a cancelled dialog).
function folderPickerStub({ folder, cancel }) {
  const pick = async () => {
    if (cancel) throw new DOMException("The user aborted a request.", "AbortError");
    const root = await navigator.storage.getDirectory();
    let dir = root;
    for (const part of folder.split("/").filter(Boolean)) {
      dir = await dir.getDirectoryHandle(part, { create: true });
    }
    return dir;
  };
  Object.defineProperty(window, "showDirectoryPicker", { value: pick, configurable: true, writable: true });
}

function isLoopback(url) {
  try {
    const { hostname, protocol } = new URL(url);
    if (protocol === "data:" || protocol === "blob:") return true;
    return hostname === "127.0.0.1" || hostname === "localhost" || hostname === "[::1]";
  } catch {
    return false;
  }
}

const EMPTY_BODIES = { stylesheet: "text/css", script: "text/javascript", font: "font/woff2" };

/**
 * Opens a page in a fresh browser context. Options:
 *   viewport  { width, height } (default VIEWPORTS.desktop)
 *   folder    name of an origin-private folder the folder picker answers with
 *   cancelPicker  true to make the folder picker answer as cancelled
 *   init      extra function (run in the page before its scripts) and its argument: [fn, arg]
 * Outside addresses (web fonts and the like) never leave the machine: they get an
 * empty answer, quietly, and are listed in `outsideRequests`. Console errors and uncaught page errors are
 * collected in `consoleErrors`, every console message in `consoleMessages`.
 */
export async function openPage(browser, origin, route = "/", options = {}) {
  const context = await browser.newContext({ viewport: options.viewport ?? VIEWPORTS.desktop });
  const outsideRequests = [];
  await context.route(
    (url) => !isLoopback(url.href),
    (route) => {
      const request = route.request();
      outsideRequests.push(request.url());
      const type = EMPTY_BODIES[request.resourceType()] ?? "text/plain";
      return route.fulfill({ status: 200, contentType: type, body: "" });
    },
  );
  if (options.folder !== undefined || options.cancelPicker) {
    await context.addInitScript(folderPickerStub, {
      folder: options.folder ?? "",
      cancel: Boolean(options.cancelPicker),
    });
  }
  if (options.init) await context.addInitScript(options.init[0], options.init[1]);

  const page = await context.newPage();
  const consoleErrors = [];
  const consoleMessages = [];
  page.on("console", (message) => {
    consoleMessages.push(`${message.type()}: ${message.text()}`);
    if (message.type() === "error") consoleErrors.push(message.text());
  });
  page.on("pageerror", (error) => {
    consoleMessages.push(`uncaught: ${error.stack ?? error}`);
    consoleErrors.push(`uncaught: ${error.stack ?? error}`);
  });
  await page.goto(new URL(route, origin).href, { waitUntil: "load" });

  return {
    page,
    context,
    consoleErrors,
    consoleMessages,
    outsideRequests,
    goto: (next) => page.goto(new URL(next, origin).href, { waitUntil: "load" }),
    writeFiles: (folder, files) => writeOpfsFiles(page, folder, files),
    readFiles: (folder) => readOpfsFiles(page, folder),
    assertNoConsoleErrors: () => assert.deepEqual(consoleErrors, [], "console errors on the page"),
    close: () => context.close(),
  };
}

/**
 * Writes `files` ({ "a/b.md": "text", … }) into the origin-private folder
 * `folder`, creating sub-folders. The page must be on the served origin.
 */
export function writeOpfsFiles(page, folder, files) {
  return page.evaluate(
    async ({ folder, files }) => {
      const open = async (dir, parts) => {
        for (const part of parts) dir = await dir.getDirectoryHandle(part, { create: true });
        return dir;
      };
      const root = await open(await navigator.storage.getDirectory(), folder.split("/").filter(Boolean));
      for (const [name, contents] of Object.entries(files)) {
        const parts = name.split("/").filter(Boolean);
        const dir = await open(root, parts.slice(0, -1));
        const file = await dir.getFileHandle(parts.at(-1), { create: true });
        const writable = await file.createWritable();
        await writable.write(contents);
        await writable.close();
      }
    },
    { folder, files },
  );
}

/**
 * Reads the whole origin-private folder `folder` back as { "a/b.md": "text", … }, once the
 * page has no write of its own in flight. A write swaps a temporary file in: a walk that
 * meets one half done sees a name vanish, or an empty file. The page shows its writes on
 * the document element; a walk that saw one start or end is taken again.
 */
export function readOpfsFiles(page, folder) {
  return page.evaluate(async (folder) => {
    const pause = () => new Promise((resolve) => setTimeout(resolve, 20));
    const writes = () => {
      const element = document.documentElement;
      return {
        inFlight: element.getAttribute("data-writes-in-flight") ?? "0",
        finished: element.getAttribute("data-writes-finished") ?? "0",
      };
    };
    let dir = await navigator.storage.getDirectory();
    for (const part of folder.split("/").filter(Boolean)) {
      try {
        dir = await dir.getDirectoryHandle(part);
      } catch {
        return {};
      }
    }
    const walk = async (handle, prefix, out) => {
      for await (const [name, entry] of handle.entries()) {
        if (entry.kind === "directory") await walk(entry, `${prefix}${name}/`, out);
        else out[`${prefix}${name}`] = await (await entry.getFile()).text();
      }
      return out;
    };
    const deadline = Date.now() + 30_000;
    for (;;) {
      const before = writes();
      if (before.inFlight === "0") {
        try {
          const out = await walk(dir, "", {});
          const after = writes();
          if (after.inFlight === "0" && after.finished === before.finished)
            return Object.fromEntries(Object.entries(out).sort(([a], [b]) => a.localeCompare(b)));
        } catch (error) {
          // A file another writer than the page (a case's own set-up) was swapping in.
          if (error?.name !== "NotFoundError" || Date.now() > deadline) throw error;
        }
      }
      if (Date.now() > deadline) throw new Error(`the page's writes to ${folder} never settled`);
      await pause();
    }
  }, folder);
}

function fileLabel() {
  const file = process.argv[1] ? path.basename(process.argv[1]) : "browser";
  return file.replace(/\.test\.mjs$/, "").replace(/[^\w.-]/g, "_");
}

function fileNamePart(text) {
  return (
    text
      .replace(/[^\w.-]+/g, "_")
      .replace(/^_+|_+$/g, "")
      .slice(0, 80) || "case"
  );
}

/**
 * Shows why the case `caseName` failed: each tab's console messages and requests
 * that left the machine, and a screenshot of each tab still open, saved in
 * web/test-results/browser/.
 */
export async function reportFailure(tabs, caseName) {
  const parts = [];
  for (const [index, tab] of tabs.entries()) {
    const name = tabs.length > 1 ? `${caseName} (tab ${index + 1})` : caseName;
    let screenshot;
    try {
      await mkdir(RESULTS_DIR, { recursive: true });
      screenshot = path.join(RESULTS_DIR, `${fileLabel()}-${fileNamePart(name)}.png`);
      await tab.page.screenshot({ path: screenshot, timeout: 10_000 });
      screenshot = path.relative(REPO_ROOT, screenshot);
    } catch (error) {
      screenshot = `none (${String(error.message ?? error).split("\n")[0]})`;
    }
    parts.push(
      `--- page console during "${name}" ---\n${tab.consoleMessages.slice(-80).join("\n") || "(none)"}`,
      ...(tab.outsideRequests.length ? [`--- outside requests: ${tab.outsideRequests.join(", ")}`] : []),
      `--- screenshot: ${screenshot}`,
    );
  }
  if (parts.length) console.log(parts.join("\n"));
}

/**
 * Serves dist/ and launches Chromium once for the test file; `open(route,
 * options)` gives a fresh page (see openPage), closed with the file. When a case
 * fails, the console messages of the pages it opened are printed and each page's
 * screenshot saved (reportFailure).
 */
export function useBrowser() {
  const rig = {};
  const pages = [];
  let reported = 0;
  afterEach(
    async (t) => {
      const opened = pages.slice(reported);
      reported = pages.length;
      if (!t.passed) await reportFailure(opened, t.name);
    },
    { timeout: 60_000 },
  );
  before(
    async () => {
      rig.server = await serveDist();
      rig.browser = await launchChromium();
      rig.origin = rig.server.origin;
    },
    { timeout: 60_000 },
  );
  after(
    async () => {
      for (const tab of pages) await tab.close().catch(() => {});
      await rig.browser?.close();
      await rig.server?.close();
    },
    { timeout: 30_000 },
  );
  rig.open = async (route = "/", options = {}) => {
    const tab = await openPage(rig.browser, rig.origin, route, options);
    pages.push(tab);
    return tab;
  };
  return rig;
}
