// Every route of the page renders in the real program, inside or outside the
// application layout as it should, and the stored appearance reaches the document.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { by, usePlumea, waitFor } from "./harness.mjs";

// The first start writes the two welcome notes into app storage one after the other; a route
// opened before both are written would reload the page between them.
const app = usePlumea({
  label: "frame",
  prepare: async (started) => {
    await started.open("/");
    await started.find(by.note("Welcome to Plumea"), { timeout: 30_000 });
    await started.find(by.note("Markdown Cheat Sheet"), { timeout: 30_000 });
  },
});

const routes = [
  // The feature pages have headings of their own, checked by their own cases; only
  // their frame is checked here.
  ["/", null, true],
  ["/tags", null, true],
  ["/todos", null, true],
  ["/calendar", null, true],
  ["/vision-board", null, true],
  ["/constellations", null, true],
  ["/markdown-cheatsheet", "Markdown Cheat Sheet", true],
  ["/settings", "Settings", false],
  ["/no/such/page", "404", false],
];

describe("routes in the desktop program", () => {
  for (const [route, heading, inLayout] of routes) {
    test(`${route} shows ${heading ?? "its page"}${inLayout ? " inside the layout" : " on its own"}`, async () => {
      await app.open(route);
      const seen = await waitFor(
        () =>
          app.evaluate((wanted) => {
            const headings = [...document.querySelectorAll("h1")].map((h) => h.textContent.trim());
            if (
              wanted === null
                ? !document.querySelector("main")?.childElementCount
                : !headings.includes(wanted)
            )
              return null;
            return {
              path: location.pathname,
              hasHeader: document.querySelector("header [data-nav-leading]") !== null,
            };
          }, heading),
        { message: `${route} did not show "${heading}"` },
      );
      assert.deepEqual(seen, { path: route, hasHeader: inLayout });
    });
  }
});

describe("appearance in the desktop program", () => {
  test("stored settings survive a restart of the page and are applied to the document", async () => {
    await app.open("/settings");
    await app.evaluate(() =>
      localStorage.setItem(
        "plumea-theme-settings",
        JSON.stringify({ mode: "light", accentColor: "green", fontSize: "small" }),
      ),
    );
    await app.open("/");
    const state = await waitFor(() =>
      app.evaluate(() =>
        document.getElementById("root").childElementCount > 0
          ? {
              body: [...document.body.classList].sort(),
              root: [...document.documentElement.classList],
              primary: getComputedStyle(document.body).getPropertyValue("--primary").trim(),
              stored: JSON.parse(localStorage.getItem("plumea-theme-settings")),
            }
          : null,
      ),
    );
    assert.deepEqual(state, {
      body: ["accent-green", "theme-light"],
      root: ["text-sm"],
      primary: "142 68% 36%",
      stored: {
        mode: "light",
        accentColor: "green",
        animations: true,
        fontSize: "small",
        fontFamily: "inter",
      },
    });
    await app.evaluate(() => localStorage.removeItem("plumea-theme-settings"));
  });

  test("the AI & Data tab offers the key controls instead of the browser notice", async () => {
    await app.open("/settings");
    await app.click(by.tab("AI & Data"));
    const text = await waitFor(() =>
      app.evaluate(() => {
        const status = document.querySelector("[role=status][aria-live=polite]");
        return status ? document.body.innerText : null;
      }),
    );
    assert.match(text, /OpenAI API key/);
    assert.doesNotMatch(text, /AI features need the Plumea desktop app/);
    assert.match(text, /Text model/);
  });

  test("Export writes the notes into the storage root's sidecar folder", async () => {
    // App storage is a workspace of its own: the export holds the welcome notes written at first start.
    await app.open("/settings");
    await app.click(by.tab("AI & Data"));
    await app.click(by.button("Export"), { enabled: true });
    const toast = await waitFor(() =>
      app.evaluate(() => document.querySelector("[data-slot=toast][data-state=open]")?.innerText ?? null),
    );
    assert.match(toast, /Export successful/);
    const folder = path.join(app.dirs.dataDir, "workspace", ".plumea", "exports");
    const files = await waitFor(() => readdir(folder).catch(() => null));
    assert.equal(files.length, 1);
    assert.match(files[0], /^plumea-notes-.*\.md$/);
    // The toast names the file it wrote.
    assert.ok(
      toast.includes(
        `Your data has been exported in markdown format to .plumea/exports/${files[0]} in App storage.`,
      ),
      toast,
    );
    assert.match(await readFile(path.join(folder, files[0]), "utf8"), /^# Markdown Cheat Sheet$/m);
  });

  test("a PDF export is printed into the sidecar folder, and the toast names the file", async () => {
    await app.open("/settings");
    await app.click(by.tab("AI & Data"));
    await app.openAndChoose(by.id("export-format"), by.option("PDF"));
    await app.click(by.button("Export"), { enabled: true });
    const toast = await waitFor(
      () =>
        app.evaluate(() => document.querySelector("[data-slot=toast][data-state=open]")?.innerText ?? null),
      { timeout: 60_000 },
    );
    assert.match(toast, /Export successful/);
    const folder = path.join(app.dirs.dataDir, "workspace", ".plumea", "exports");
    const files = (await readdir(folder)).filter((name) => name.endsWith(".pdf"));
    assert.equal(files.length, 1);
    assert.match(files[0], /^plumea-notes-.*\.pdf$/);
    assert.ok(toast.includes(`in pdf format to .plumea/exports/${files[0]} in App storage.`), toast);
    const bytes = await readFile(path.join(folder, files[0]));
    assert.equal(bytes.subarray(0, 5).toString("latin1"), "%PDF-");
    // The printer's temporary file is gone from the cache folder.
    const leftovers = (await readdir(app.dirs.cacheDir).catch(() => [])).filter((name) =>
      name.startsWith("print-"),
    );
    assert.deepEqual(leftovers, []);
  });
});
