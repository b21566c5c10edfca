// The page's frame in an ordinary browser: header breakpoints, drawer, menus and shortcuts,
// toasts, appearance before and after the first paint, the settings tabs, the static pages,
// and an accessibility scan of every route.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { axeFindings } from "./a11y-scan.mjs";
import { useBrowser, VIEWPORTS } from "./harness.mjs";

const browser = useBrowser();

// Records the page's own window events so tests can see what the menus and shortcuts sent.
function recordWindowEvents(names) {
  window.__seenEvents = [];
  for (const name of names) window.addEventListener(name, () => window.__seenEvents.push(name));
}
const FRAME_EVENTS = [
  "plumea:focus-note-search",
  "plumea:save-active-note",
  "plumea:save-note-as",
  "plumea:find-in-note",
  "plumea:find-replace-in-note",
];

async function open(route, options = {}) {
  const tab = await browser.open(route, { ...options, init: [recordWindowEvents, FRAME_EVENTS] });
  await settle(tab.page);
  return tab;
}

// The routed page is drawn (not the frame's "Loading page..." line that stands in while a lazy page's
// code arrives).
async function pageDrawn(page) {
  await page.waitForSelector("#root > *");
  await page.waitForFunction(() => !document.querySelector("[data-slot=page-loading]"));
}

// The page is drawn; two frames and a task later its effects (key listeners) are in place.
async function settle(page) {
  await pageDrawn(page);
  await page.evaluate(
    () =>
      new Promise((resolve) =>
        requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))),
      ),
  );
}

const seenEvents = (page) => page.evaluate(() => window.__seenEvents.splice(0));
const toastTexts = (page) => page.locator("[data-slot=toast]").allInnerTexts();
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);

async function expectOnlyToast(page, title) {
  const toast = page.locator("[data-slot=toast]");
  await toast.filter({ hasText: title }).waitFor();
  const texts = await toastTexts(page);
  assert.equal(texts.length, 1, `one toast on screen, got ${JSON.stringify(texts)}`);
  return texts[0];
}

describe("header and navigation", () => {
  test("below 768 px the menu button replaces the section navigation; at 768 px it comes back and the drawer closes", async () => {
    const tab = await open("/", { viewport: { width: 767, height: 800 } });
    const { page } = tab;
    // Located by its label: the open drawer hides the rest of the page from the accessibility tree.
    const menuButton = page.locator('button[aria-label="Open navigation menu"]');
    await menuButton.waitFor();
    const header = page.locator("header");
    for (const name of ["Search notes", "Open tags"]) {
      assert.equal(
        await header.getByLabel(name, { exact: true }).isVisible(),
        false,
        `${name} hidden at 767 px`,
      );
    }
    assert.equal(await page.getByRole("navigation", { name: "Sections" }).isVisible(), false);
    assert.equal(await page.locator("[data-nav-divider]").isVisible(), false);

    await menuButton.click();
    const drawer = page.getByRole("dialog", { name: "Main navigation" });
    await drawer.waitFor();
    assert.equal(await menuButton.getAttribute("aria-expanded"), "true");

    await page.setViewportSize({ width: 768, height: 800 });
    await drawer.waitFor({ state: "detached" });
    await page.getByRole("navigation", { name: "Sections" }).waitFor();
    assert.equal(await page.locator("[data-nav-divider]").isVisible(), true);
    assert.equal(await header.getByRole("button", { name: "Search notes" }).isVisible(), true);
    assert.equal(await header.getByRole("link", { name: "Open tags" }).isVisible(), true);
    tab.assertNoConsoleErrors();
  });

  test("the drawer lists every page with the active rule and closes on a choice", async () => {
    const { page } = await open("/todos", { viewport: VIEWPORTS.narrow });
    await page.getByRole("button", { name: "Open navigation menu" }).click();
    const drawer = page.getByRole("dialog", { name: "Main navigation" });
    const links = await drawer.getByRole("link").allInnerTexts();
    assert.deepEqual(
      links.map((text) => text.trim()),
      [
        "Plumea",
        "Notes",
        "To-Do",
        "Calendar",
        "Vision Board",
        "Constellations",
        "Tags",
        "Settings",
        "Markdown Cheat Sheet",
        "Documentation",
      ],
    );
    assert.equal(await drawer.getByRole("link", { name: "To-Do" }).getAttribute("aria-current"), "page");
    assert.equal(await drawer.getByRole("link", { name: "Notes" }).getAttribute("aria-current"), null);
    assert.equal(
      await drawer.getByRole("link", { name: "Documentation" }).getAttribute("rel"),
      "noopener noreferrer",
    );
    await drawer.getByRole("link", { name: "Calendar" }).click();
    await drawer.waitFor({ state: "detached" });
    assert.equal(new URL(page.url()).pathname, "/calendar");
  });

  test("at 1280 px the sections show their labels and the current one is marked", async () => {
    const { page } = await open("/vision-board");
    const nav = page.getByRole("navigation", { name: "Sections" });
    assert.deepEqual(
      (await nav.getByRole("link").allInnerTexts()).map((t) => t.trim()),
      ["Notes", "To-Do", "Calendar", "Vision Board", "Constellations"],
    );
    assert.equal(await nav.getByRole("link", { name: "Vision Board" }).getAttribute("aria-current"), "page");
    assert.equal(await nav.getByRole("link", { name: "Notes" }).getAttribute("aria-current"), null);
    await page.getByRole("heading", { name: "Vision Board" }).waitFor();
  });

  test("the More menu links to settings and the cheat sheet and opens the documentation in a new window", async () => {
    const { page } = await open("/markdown-cheatsheet");
    await page.getByRole("button", { name: "More" }).click();
    // The menu bar's triggers are menu items too, and stay in view while this menu is open.
    const items = page.getByRole("menu").getByRole("menuitem");
    assert.deepEqual(
      (await items.allInnerTexts()).map((t) => t.trim()),
      ["Settings", "Markdown Cheat Sheet", "Documentation"],
    );
    assert.equal(await items.nth(1).getAttribute("aria-current"), "page");
    assert.equal(await items.nth(2).getAttribute("target"), "_blank");
    await items.first().click();
    await page.getByRole("heading", { name: "Settings", level: 1 }).waitFor();
  });
});

// Which of the lazy pages' libraries the scripts the page has loaded so far carry, found by
// texts that survive minifying: the date picker's class prefix and the tabs' component name.
const loadedLibraries = (page) =>
  page.evaluate(async () => {
    const urls = performance
      .getEntriesByType("resource")
      .map((entry) => entry.name)
      .filter((url) => url.endsWith(".js"));
    const texts = await Promise.all(urls.map(async (url) => (await fetch(url)).text()));
    return {
      datePicker: texts.some((text) => text.includes("rdp-")),
      tabs: texts.some((text) => text.includes("TabsTrigger")),
    };
  });

describe("first screen", () => {
  test("the notes page loads neither the date picker nor the tabs; the calendar page brings both", async () => {
    const { page } = await open("/", { viewport: { width: 1280, height: 800 } });
    assert.deepEqual(await loadedLibraries(page), { datePicker: false, tabs: false });
    await page.getByRole("navigation", { name: "Sections" }).getByRole("link", { name: "Calendar" }).click();
    await page.waitForURL(/\/calendar$/);
    await pageDrawn(page);
    assert.deepEqual(await loadedLibraries(page), { datePicker: true, tabs: true });
  });
});

describe("menus and shortcuts", () => {
  test("the File and Edit menus hold their items, hints and enabled states, and stay open after a choice", async () => {
    const { page } = await open("/");
    await page.getByRole("menuitem", { name: "File" }).click();
    const menu = page.getByRole("menu");
    const rows = await menu
      .getByRole("menuitem")
      .evaluateAll((items) => items.map((item) => [item.textContent, item.hasAttribute("data-disabled")]));
    assert.deepEqual(rows, [
      ["New Note", false],
      ["Choose Workspace...", false],
      ["Reconnect Storage", true],
      ["Disconnect Folder", true],
      ["Import Markdown...Ctrl+O", false],
      ["Save Active NoteCtrl+S", false],
      ["Save Active Note As...", false],
      ["Save AllCtrl+Shift+S", false],
    ]);
    assert.equal(await menu.getByRole("separator").count(), 2);
    await menu.getByRole("menuitem", { name: "Save Active Note As..." }).click();
    assert.deepEqual(await seenEvents(page), ["plumea:save-note-as"]);
    assert.equal(await menu.isVisible(), true, "the File menu stays open");

    await page.keyboard.press("Escape");
    await page.getByRole("menuitem", { name: "Edit" }).click();
    const edit = page.getByRole("menu");
    assert.deepEqual(
      await edit.getByRole("menuitem").evaluateAll((items) => items.map((item) => item.textContent)),
      [
        "UndoCtrl+Z",
        "RedoCtrl+Shift+Z",
        "FindCtrl+F",
        "Find and ReplaceCtrl+H",
        "CutCtrl+X",
        "CopyCtrl+C",
        "PasteCtrl+V",
        "Select AllCtrl+A",
      ],
    );
    await edit.getByRole("menuitem", { name: /^Find and Replace/ }).click();
    assert.deepEqual(await seenEvents(page), ["plumea:find-replace-in-note"]);
    await expectOnlyToast(page, "Open a note to use Find and Replace.");
    assert.equal(await edit.isVisible(), true, "the Edit menu stays open");
  });

  test("a find request that the find bar takes shows no toast", async () => {
    const { page } = await open("/");
    await page.evaluate(() =>
      window.addEventListener("plumea:find-in-note", (event) => event.preventDefault()),
    );
    await page.getByRole("menuitem", { name: "Edit" }).click();
    await page.getByRole("menuitem", { name: /^Find/ }).first().click();
    assert.deepEqual(await seenEvents(page), ["plumea:find-in-note"]);
    await page.waitForTimeout(100);
    assert.deepEqual(await toastTexts(page), []);
  });

  test("Select All from the Edit menu selects the text of the field being edited", async () => {
    const { page } = await open("/settings");
    await page.goto(new URL("/", page.url()).href);
    await page.waitForSelector("#root > *");
    // A text field of the page stands in for the editor.
    await page.evaluate(() => {
      const field = document.createElement("textarea");
      field.value = "every word here";
      field.setAttribute("aria-label", "scratch");
      document.querySelector("main").append(field);
    });
    await page.getByLabel("scratch").focus();
    await page.getByRole("menuitem", { name: "Edit" }).click();
    await page.getByRole("menuitem", { name: /^Select All/ }).click();
    const selected = await page.evaluate(() => {
      const field = document.querySelector("textarea");
      return field.value.slice(field.selectionStart, field.selectionEnd);
    });
    assert.equal(selected, "every word here");
  });

  const shortcutCases = [
    ["Control+s", "/", ["plumea:save-active-note"], null],
    ["Meta+s", "/", ["plumea:save-active-note"], null],
    ["Control+Shift+S", "/", [], "Saved locally"],
    ["Control+k", "/todos", ["plumea:focus-note-search"], null],
    ["Control+Shift+K", "/", ["plumea:focus-note-search"], null],
    ["Control+s", "/settings", [], null],
  ];
  for (const [keys, route, events, toast] of shortcutCases) {
    test(`${keys} on ${route}`, async () => {
      const { page } = await open(route);
      await page.keyboard.press(keys);
      if (events.length) await page.waitForFunction((n) => window.__seenEvents.length >= n, events.length);
      else await settle(page);
      assert.deepEqual(await seenEvents(page), events);
      if (keys.endsWith("k") || keys.endsWith("K")) assert.equal(new URL(page.url()).pathname, "/");
      if (toast) {
        const text = await expectOnlyToast(page, toast);
        assert.match(text, /Data is stored locally because desktop storage is not ready yet\./);
      } else {
        assert.deepEqual(await toastTexts(page), []);
      }
    });
  }

  test("Control+J and the toggle open and close the assistant panel, and the state survives a reload", async () => {
    const tab = await open("/");
    const { page } = tab;
    await page.keyboard.press("Control+Shift+J");
    const close = page.getByRole("button", { name: "Close the assistant panel" }).first();
    await close.waitFor();
    assert.equal(await close.getAttribute("aria-expanded"), "true");
    assert.equal(
      await page.getByRole("complementary", { name: "Assistant" }).evaluate((el) => el.offsetWidth),
      380,
    );
    assert.equal(await stored(page, "plumea-ai-panel-open"), "true");
    await tab.goto("/calendar");
    await page.getByRole("complementary", { name: "Assistant" }).waitFor();
    await page.getByRole("button", { name: "Close the assistant panel" }).first().click();
    await page.getByRole("button", { name: "Open the assistant panel" }).waitFor();
    assert.equal(await stored(page, "plumea-ai-panel-open"), "false");
  });

  test("a stored panel width of 1000 opens the panel at 640 px; a stored flag of yes leaves it closed", async () => {
    const tab = await open("/");
    await tab.page.evaluate(() => {
      localStorage.setItem("plumea-pane-sizes", JSON.stringify({ "ai-panel": 1000 }));
      localStorage.setItem("plumea-ai-panel-open", "yes");
    });
    await tab.goto("/");
    await tab.page.getByRole("button", { name: "Open the assistant panel" }).click();
    const width = await tab.page
      .getByRole("complementary", { name: "Assistant" })
      .evaluate((el) => el.offsetWidth);
    assert.equal(width, 640);
  });
});

describe("toasts and storage chip", () => {
  test("choosing a folder from the chip shows it ready, with one toast at a time", async () => {
    const tab = await open("/", { folder: "e2e/chip" });
    const { page } = tab;
    await page.getByRole("button", { name: "Choose workspace folder" }).click();
    await expectOnlyToast(page, "Workspace ready");
    const chip = page.getByRole("status", { name: "Storage: chip" });
    await chip.waitFor();
    // A second toast takes the place of the first.
    await page.keyboard.press("Control+Shift+S");
    const text = await expectOnlyToast(page, "All changes saved");
    assert.match(text, /Your notes and todos have been written to the chip folder\./);
    await page.getByRole("menuitem", { name: "File" }).click();
    const disconnect = page.getByRole("menuitem", { name: "Disconnect Folder" });
    assert.equal(await disconnect.getAttribute("data-disabled"), null);
    await disconnect.click();
    await expectOnlyToast(page, "Workspace disconnected");
    await page.getByRole("button", { name: "Choose workspace folder" }).waitFor();
    tab.assertNoConsoleErrors();
  });
});

describe("appearance", () => {
  test("stored settings are fixed, applied before the page first draws, and written back", async () => {
    const tab = await browser.open("/");
    const { page } = tab;
    await page.evaluate(() =>
      localStorage.setItem(
        "plumea-theme-settings",
        JSON.stringify({
          mode: "aurora",
          accentColor: "orange",
          fontSize: "large",
          fontFamily: "comic",
          glassIntensity: 2,
          animations: false,
        }),
      ),
    );
    // Record the document's classes at the moment React puts its first element into the page.
    await page.addInitScript(() => {
      new MutationObserver((_records, observer) => {
        const root = document.getElementById("root");
        if (!root || root.childElementCount === 0) return;
        window.__appearanceAtFirstDraw = {
          body: [...document.body.classList].sort(),
          root: [...document.documentElement.classList],
        };
        observer.disconnect();
      }).observe(document, { childList: true, subtree: true });
    });
    await page.reload();
    await page.waitForSelector("#root > *");
    assert.deepEqual(await page.evaluate(() => window.__appearanceAtFirstDraw), {
      body: ["accent-orange", "motion-off", "theme-midnight"],
      root: ["text-lg"],
    });
    assert.deepEqual(JSON.parse(await stored(page, "plumea-theme-settings")), {
      mode: "midnight",
      accentColor: "orange",
      animations: false,
      fontSize: "large",
      fontFamily: "inter",
    });
  });

  test("Light with Sunset Orange uses the 600 shade, Midnight the 500 shade, and the View menu sets the size", async () => {
    const { page } = await open("/settings");
    const primary = () =>
      page.evaluate(() => getComputedStyle(document.body).getPropertyValue("--primary").trim());
    await page.getByRole("button", { name: "Use Sunset Orange accent color" }).click();
    await expectOnlyToast(page, "Accent color updated");
    assert.equal(await primary(), "25 95% 53%");
    await page.getByRole("button", { name: /^Light/ }).click();
    const text = await expectOnlyToast(page, "Theme updated");
    assert.match(text, /Switched to Light/);
    assert.equal(await primary(), "21 90% 48%");
    assert.equal(await page.getByRole("button", { name: /^Light/ }).getAttribute("aria-pressed"), "true");

    await page.getByRole("button", { name: "Go back" }).click(); // no earlier entry: the page stays
    await page.goto(new URL("/", page.url()).href);
    await page.getByRole("menuitem", { name: "View" }).click();
    await page.getByRole("menuitemradio", { name: "Small Font" }).click();
    await page.getByRole("menu").waitFor({ state: "detached" });
    assert.deepEqual(await page.evaluate(() => [...document.documentElement.classList]), ["text-sm"]);
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).fontSize), "14px");
    assert.equal(JSON.parse(await stored(page, "plumea-theme-settings")).fontSize, "small");
  });

  test("with animations off a dialog opens without its entrance animation", async () => {
    const { page } = await open("/settings");
    await page.getByRole("switch", { name: "Enable Animations" }).click();
    await expectOnlyToast(page, "Animations disabled");
    assert.equal(await page.evaluate(() => document.body.classList.contains("motion-off")), true);
    const duration = await page.evaluate(() => {
      const probe = document.createElement("div");
      probe.className = "animate-fade-in";
      document.body.append(probe);
      return getComputedStyle(probe).animationDuration;
    });
    assert.equal(duration, "1e-05s");
  });
});

describe("settings", () => {
  test("the five tabs open on Appearance and mount their own content", async () => {
    const { page } = await open("/settings");
    const tabs = page.getByRole("tab");
    assert.deepEqual(await tabs.allInnerTexts(), ["Appearance", "Editor", "Tags", "AI & Data", "About"]);
    assert.equal(await tabs.first().getAttribute("aria-selected"), "true");
    const headings = {
      Editor: "Editor Settings",
      Tags: "Manage Tags",
      "AI & Data": "AI provider",
      About: "About Plumea",
      Appearance: "Theme Settings",
    };
    for (const [tab, heading] of Object.entries(headings)) {
      await page.getByRole("tab", { name: tab }).click();
      await page.getByRole("heading", { name: heading }).waitFor();
      assert.equal(await page.getByRole("tabpanel").count(), 1);
    }
  });

  test("in a browser AI & Data shows the desktop-only notice and stores the model choice", async () => {
    const tab = await open("/settings");
    const { page } = tab;
    await page.getByRole("tab", { name: "AI & Data" }).click();
    await page
      .getByText(
        "AI features need the Plumea desktop app, because the API key is stored and used by the desktop backend.",
      )
      .waitFor();
    assert.equal(await page.getByLabel("API key").count(), 0);
    await page.getByRole("combobox", { name: "Text model" }).click();
    const options = await page.getByRole("option").allInnerTexts();
    assert.equal(options.length, 12);
    assert.equal(options[0], "gpt-5.6-sol");
    await page.getByRole("option", { name: "gpt-5-mini", exact: true }).click();
    const text = await expectOnlyToast(page, "Model saved");
    assert.match(text, /Text: gpt-5-mini · Image: gpt-image-2/);
    assert.deepEqual(JSON.parse(await stored(page, "plumea-openai-config")), {
      textModel: "gpt-5-mini",
      imageModel: "gpt-image-2",
      imageSize: "1024x1024",
    });
    tab.assertNoConsoleErrors();
  });

  test("tags are added with their colour fixed, and refused without a name", async () => {
    const { page } = await open("/", { folder: "e2e/tags" });
    await page.getByRole("button", { name: "Choose workspace folder" }).click();
    await page.getByRole("status", { name: "Storage: tags" }).waitFor();
    await page.getByRole("button", { name: "More" }).click();
    await page.getByRole("menuitem", { name: "Settings" }).click();
    await page.getByRole("tab", { name: "Tags" }).click();
    await page.getByRole("button", { name: "Add Tag" }).click();
    await expectOnlyToast(page, "Tag name required");
    await page.getByLabel("Tag name").fill("  Research ");
    await page.getByLabel("New tag hex color").fill("22D3EE");
    await page.getByRole("button", { name: "Add Tag" }).click();
    const text = await expectOnlyToast(page, "Tag created");
    assert.match(text, /“Research” is ready to use\./);
    assert.equal(await page.getByLabel("Research hex color").inputValue(), "#22d3ee");
    assert.equal(await page.getByLabel("New tag hex color").inputValue(), "#9b87f5");
    await page.getByLabel("New tag hex color").fill("#22d3e");
    await page.getByLabel("Tag name").fill("Short");
    await page.getByRole("button", { name: "Add Tag" }).click();
    await expectOnlyToast(page, "Invalid color");
  });

  test("Save Changes confirms and goes back one step after a second", async () => {
    const { page } = await open("/calendar");
    await page.getByRole("button", { name: "More" }).click();
    await page.getByRole("menuitem", { name: "Settings" }).click();
    await page.getByRole("tab", { name: "Editor" }).click();
    await page.getByRole("switch", { name: "Auto Save" }).click();
    assert.deepEqual(JSON.parse(await stored(page, "plumea-editor-settings")), { autoSave: true });
    await page.getByRole("button", { name: "Save Changes" }).click();
    await expectOnlyToast(page, "Settings saved");
    await page.waitForURL((url) => url.pathname === "/calendar");
  });
});

describe("static pages", () => {
  test("an unknown path shows the 404 page and logs the path", async () => {
    const tab = await browser.open("/nowhere/at-all");
    const warnings = [];
    tab.page.on("console", (message) => warnings.push(message.text()));
    await tab.page.reload();
    await tab.page.getByRole("heading", { name: "404" }).waitFor();
    await tab.page.getByText("Oops! Page not found").waitFor();
    assert.ok(
      warnings.some((w) =>
        w.includes("404 Error: User attempted to access non-existent route: /nowhere/at-all"),
      ),
    );
    await tab.page.getByRole("link", { name: "Return to Home" }).click();
    await tab.page.waitForURL((url) => url.pathname === "/");
  });

  test("the cheat sheet opens on Basic Syntax again after leaving it on Advanced", async () => {
    const { page } = await open("/markdown-cheatsheet");
    await page.getByRole("tab", { name: "Advanced" }).click();
    await page.getByRole("heading", { name: "Mermaid Diagrams" }).waitFor();
    await page.getByRole("link", { name: "Notes" }).click();
    await page.getByRole("button", { name: "More" }).click();
    await page.getByRole("menuitem", { name: "Markdown Cheat Sheet" }).click();
    assert.equal(await page.getByRole("tab", { name: "Basic Syntax" }).getAttribute("aria-selected"), "true");
    const cards = await page.getByRole("tabpanel").locator("[data-slot=card-title]").allInnerTexts();
    assert.deepEqual(cards, [
      "Headings",
      "Emphasis",
      "Lists",
      "Links & Images",
      "Code",
      "Blockquotes",
      "Paragraphs",
    ]);
  });

  test("reloading keeps the current page", async () => {
    const tab = await open("/settings");
    await tab.page.reload();
    await tab.page.getByRole("heading", { name: "Settings", level: 1 }).waitFor();
  });
});

describe("accessibility", () => {
  const routes = [
    "/",
    "/tags",
    "/todos",
    "/calendar",
    "/vision-board",
    "/constellations",
    "/settings",
    "/markdown-cheatsheet",
    "/note/welcome.md",
    "/nope",
  ];
  for (const [viewport, mode] of [
    ["desktop", "midnight"],
    ["narrow", "midnight"],
    ["desktop", "light"],
  ]) {
    test(`no serious or critical axe findings on any route (${viewport}, ${mode})`, async () => {
      const tab = await open("/", { viewport: VIEWPORTS[viewport] });
      await tab.page.evaluate(
        (m) => localStorage.setItem("plumea-theme-settings", JSON.stringify({ mode: m })),
        mode,
      );
      const findings = [];
      for (const route of routes) {
        await tab.goto(route);
        await pageDrawn(tab.page);
        const violations = await axeFindings(tab.page);
        findings.push(...violations.map((v) => ({ route, ...v })));
      }
      // Every finding is reported, passing or not; the serious and critical ones fail the case, and so
      // does a page without an <h1> (a moderate finding, held like the serious ones).
      const held = (v) =>
        !v.deliberate &&
        (v.impact === "serious" || v.impact === "critical" || v.id === "page-has-heading-one");
      const lines = findings.map(
        (v) =>
          `  ${held(v) ? "HELD" : v.deliberate ? "deliberate" : "reported"} ${v.route}: ${v.id} ` +
          `(${v.impact}, ${v.nodes} node${v.nodes === 1 ? "" : "s"}: ${v.targets.join(", ")})`,
      );
      console.log(
        `axe findings (${viewport}, ${mode}) on ${routes.length} routes: ${findings.length || "none"}` +
          (lines.length ? `\n${lines.join("\n")}` : ""),
      );
      const serious = findings.filter(held).map((v) => `${v.route}: ${v.id} (${v.nodes})`);
      assert.deepEqual(serious, []);
    });
  }
});
