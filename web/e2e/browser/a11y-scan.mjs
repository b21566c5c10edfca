// The accessibility walk: every route of the page on a seeded folder, and on each route
// every menu, dialog and popover a user opens there, scanned with axe-core. Each surface
// is opened by a scripted step and closed again before the next; a step that can no
// longer find its opener fails the walk, so no surface drops out of it unseen.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";

import { a11yWorkspaceFiles } from "../shared/a11yWorkspace.mjs";
import { REPO_ROOT, VIEWPORTS } from "./harness.mjs";

const require = createRequire(import.meta.url);
const AXE_PATH = require.resolve("axe-core/axe.min.js");
const RESULTS_DIR = path.join(REPO_ROOT, "web/test-results/browser");

export const SIZES = ["wide", "medium", "narrow"];

// A popup a step opened: the newest of these that is shown.
const POPUP = "[role=menu], [role=dialog], [role=alertdialog], [role=listbox]";

/** Rules held besides the serious and critical findings (each mended once, kept mended). */
const HELD_RULES = new Set(["page-has-heading-one", "heading-order", "region"]);

function setTheme(mode) {
  localStorage.setItem("plumea-theme-settings", JSON.stringify({ mode }));
}

const button = (name) => (page) => page.getByRole("button", { name }).first().click();
const menuItem = (name) => (page) => page.getByRole("menuitem", { name }).first().click();
const steps =
  (...actions) =>
  async (page) => {
    for (const action of actions) {
      await action(page);
      await page.waitForTimeout(150);
    }
  };

/**
 * What the walk opens, per route. `open` runs real clicks; `shows` (default: a popup) is
 * what must be there before the scan; `close` (default: Escape until no popup is left).
 */
function surfacesOf(size) {
  const narrow = size === "narrow";
  // On narrow windows the items show once a list is chosen.
  // (the page stays on the items once there).
  const chooseHome = async (page) => {
    const home = page.getByRole("button", { name: /^Home\b/ }).first();
    if (narrow && (await home.isVisible())) await home.click();
  };
  const openIdeas = (page) => page.getByLabel("Note content").waitFor();
  return {
    "/": [
      { name: "File menu", open: menuItem("File") },
      { name: "Edit menu", open: menuItem("Edit") },
      { name: "View menu", open: menuItem("View") },
      { name: "More menu", open: button("More") },
      ...(narrow ? [{ name: "navigation drawer", open: button("Open navigation menu") }] : []),
      { name: "note row menu", open: button("Actions for Ideas") },
      { name: "Rename note", open: steps(button("Actions for Ideas"), menuItem("Rename")) },
      { name: "Move note", open: steps(button("Actions for Ideas"), menuItem(/^Move to/)) },
      { name: "Delete note", open: steps(button("Actions for Ideas"), menuItem("Delete")) },
      { name: "folder menu", open: button("Folder actions for Projects") },
      {
        name: "assistant panel",
        open: button("Open the assistant panel"),
        shows: (page) => page.getByRole(narrow ? "dialog" : "complementary", { name: "Assistant" }),
        close: narrow ? undefined : button("Close the assistant panel"),
      },
    ],
    "/note/Ideas.md": [
      { name: "tag selector", open: steps(openIdeas, button(/\btags?$/)) },
      { name: "save options", open: steps(openIdeas, button("More save options")) },
    ],
    "/todos": [
      { name: "new list", open: button("Add List") },
      {
        name: "new list's date picker",
        open: steps(button("Add List"), (page) =>
          page.locator("[role=dialog] button[aria-expanded]").first().click(),
        ),
        shows: (page) => page.getByRole("grid"),
      },
      { name: "edit list", open: button(/^Edit Home$/) },
      { name: "delete list", open: button(/^Delete Home$/), shows: (page) => page.getByRole("alertdialog") },
      { name: "new item", open: steps(chooseHome, button("Add Item")) },
      { name: "edit item", open: steps(chooseHome, button(/^Edit Water the plants$/)) },
    ],
    "/calendar": [
      { name: "a day chosen", open: button(/, today$/), shows: (page) => page.getByRole("grid") },
      { name: "new event", open: button("Add Event") },
      { name: "edit event", open: button(/^Edit Budget$/) },
      {
        name: "delete event",
        open: button(/^Delete Budget$/),
        shows: (page) => page.getByRole("alertdialog"),
      },
    ],
    "/vision-board": [
      { name: "new board", open: button("New Vision Board") },
      { name: "new text", open: button("Add Text") },
      {
        name: "new picture with a broken address",
        open: steps(button("Add Image"), (page) =>
          page.getByPlaceholder("Enter image URL...").fill("http://127.0.0.1:9/gone.png"),
        ),
      },
      { name: "item colour", open: button(/^Set item color/) },
      { name: "colour filter", open: button("Filter") },
    ],
    "/tags": [
      { name: "new tag", open: button("New Tag") },
      { name: "edit tag", open: button("Edit tag Personal") },
      {
        name: "delete tag",
        open: button("Delete tag Night"),
        shows: (page) => page.getByRole("alertdialog"),
      },
    ],
    "/constellations": [],
    "/settings": [
      ...["Editor", "Tags", "AI & Data", "About", "Appearance"].map((tab) => ({
        name: `${tab} tab`,
        open: (page) => page.getByRole("tab", { name: tab }).click(),
        shows: (page) => page.getByRole("tabpanel"),
        close: () => {},
      })),
      {
        name: "delete tag",
        open: steps((page) => page.getByRole("tab", { name: "Tags" }).click(), button("Delete Night")),
        shows: (page) => page.getByRole("alertdialog"),
      },
    ],
    "/markdown-cheatsheet": ["Extended Syntax", "Advanced", "Basic Syntax"].map((tab) => ({
      name: `${tab} tab`,
      open: (page) => page.getByRole("tab", { name: tab }).click(),
      shows: (page) => page.getByRole("tabpanel"),
      close: () => {},
    })),
    "/nope": [],
  };
}

/** Client-side navigation, as the page's own links do (the folder stays open). */
async function navigate(page, route) {
  await page.evaluate((next) => {
    history.pushState({}, "", next);
    dispatchEvent(new PopStateEvent("popstate"));
  }, route);
  await page.waitForSelector("#root > *");
  await page.waitForFunction(() => !document.querySelector("[data-slot=page-loading]"));
  await settled(page);
}

/** No animation or transition running (a fading dialog has no final colours yet). */
async function settled(page) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"), null, {
    timeout: 10_000,
  });
}

async function closePopups(page) {
  const popups = page.locator(POPUP).filter({ visible: true });
  for (let press = 0; press < 4 && (await popups.count()) > 0; press++) {
    await page.keyboard.press("Escape");
    await page.waitForTimeout(150);
  }
  assert.equal(await popups.count(), 0, "a popup stayed open after Escape");
}

/** The page's axe-core violations now, each with its nodes, impact and whether it is deliberate. */
export async function axeFindings(page) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.addScriptTag({ path: AXE_PATH });
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    const element = (node) => document.querySelector(node.target.join(" "));
    // Deliberate, so reported and not held:
    // - the storage chip's fixed accessible names ("Choose workspace folder", "Re-authorize folder
    //   access") say more than its short visible words;
    // - a popup menu or popover sits in a portal outside the landmarks: it is reached from its
    //   trigger and announced by its role, not found by landmark.
    const deliberate = (v, node) =>
      (v.id === "label-content-name-mismatch" &&
        Boolean(element(node)?.closest("[data-slot=storage-chip]"))) ||
      (v.id === "region" && Boolean(element(node)?.closest("[data-radix-popper-content-wrapper]")));
    return result.violations.flatMap((v) =>
      [true, false]
        .map((isDeliberate) => {
          const nodes = v.nodes.filter((node) => deliberate(v, node) === isDeliberate);
          return {
            id: v.id,
            impact: v.impact,
            deliberate: isDeliberate,
            nodes: nodes.length,
            targets: nodes.slice(0, 3).map((n) => n.target.join(" ")),
          };
        })
        .filter((finding) => finding.nodes > 0),
    );
  });
}

// A modal surface hides the page behind it from assistive technology, its heading too: the
// page's own heading is held on the page's scan.
const isHeld = (finding) =>
  !finding.deliberate &&
  (finding.impact === "serious" ||
    finding.impact === "critical" ||
    (HELD_RULES.has(finding.id) && (finding.id !== "page-has-heading-one" || finding.surface === "page")));

/**
 * Opens the seeded folder in `mode` at `size`, walks every route and surface, prints each
 * finding and a table of counts per route, saves them under web/test-results/browser/, and
 * fails on any held finding.
 */
export async function walkAccessibility(browser, { mode, size }) {
  const folder = `e2e/a11y-${mode}-${size}`;
  const tab = await browser.open("/", { viewport: VIEWPORTS[size], folder, init: [setTheme, mode] });
  const { page } = tab;
  page.on("dialog", (dialog) => dialog.dismiss());
  await tab.writeFiles(folder, a11yWorkspaceFiles());
  await page.getByRole("button", { name: "Choose folder" }).first().click();
  await page.locator("[data-note]").first().waitFor();

  const findings = [];
  const unopened = [];
  const scan = async (route, surface) => {
    await settled(page);
    for (const finding of await axeFindings(page)) findings.push({ route, surface, ...finding });
  };
  for (const [route, surfaces] of Object.entries(surfacesOf(size))) {
    await navigate(page, route);
    await scan(route, "page");
    for (const surface of surfaces) {
      await navigate(page, route);
      try {
        await surface.open(page);
        const shown = surface.shows ? surface.shows(page) : page.locator(POPUP).filter({ visible: true });
        await shown.first().waitFor({ timeout: 10_000 });
      } catch (error) {
        unopened.push(`${route}: could not open the ${surface.name}: ${error.message.split("\n")[0]}`);
        await closePopups(page);
        continue;
      }
      await scan(route, surface.name);
      if (surface.close) await surface.close(page);
      await closePopups(page);
    }
  }
  await report({ mode, size, findings });
  const held = findings
    .filter(isHeld)
    .map((f) => `${f.route} (${f.surface}): ${f.id} ×${f.nodes} ${f.targets[0]}`);
  assert.deepEqual(unopened, [], `surfaces the walk could not open (${mode}, ${size})`);
  assert.deepEqual(held, [], `held accessibility findings (${mode}, ${size})`);
  // The broken picture address the walk types fails to load, as it should; nothing else may.
  const errors = tab.consoleErrors.filter((line) => !/^Failed to load resource/.test(line));
  assert.deepEqual(errors, [], "console errors on the page");
}

async function report({ mode, size, findings }) {
  const lines = findings.map(
    (f) =>
      `  ${isHeld(f) ? "HELD" : f.deliberate ? "deliberate" : "reported"} ${f.route} (${f.surface}): ${f.id} ` +
      `(${f.impact}, ${f.nodes} node${f.nodes === 1 ? "" : "s"}: ${f.targets.join(", ")})`,
  );
  const routes = [...new Set(Object.keys(surfacesOf(size)))];
  const count = (route, impact) =>
    findings
      .filter((f) => f.route === route && f.impact === impact && !f.deliberate)
      .reduce((n, f) => n + f.nodes, 0);
  const table = routes.map(
    (route) =>
      `  | ${route} | ${size} | ${mode} | ${count(route, "serious")} | ${count(route, "critical")} | ${count(route, "moderate")} |`,
  );
  console.log(
    [
      `axe findings (${mode}, ${size}): ${findings.length || "none"}`,
      ...lines,
      "  | route | size | theme | serious | critical | moderate |",
      "  |---|---|---|---|---|---|",
      ...table,
    ].join("\n"),
  );
  await mkdir(RESULTS_DIR, { recursive: true });
  await writeFile(path.join(RESULTS_DIR, `a11y-${mode}-${size}.json`), JSON.stringify(findings, null, 2));
}
