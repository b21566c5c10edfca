// Every place the keyboard can reach shows where the focus is: on every route, in both themes,
// Tab is pressed until the focus comes round again, and each stop must draw an outline or a
// ring (2 px or more, 3:1 against what lies behind it) on itself or on its focus frame.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useBrowser, VIEWPORTS } from "./harness.mjs";

const browser = useBrowser();
const FOLDER = "e2e/focus-rings";
const MAX_STOPS = 150;
const ROUTES = [
  "/",
  "/todos",
  "/calendar",
  "/vision-board",
  "/constellations",
  "/tags",
  "/settings",
  "/markdown-cheatsheet",
];
const today = new Date().toISOString().slice(0, 10);
const FILES = {
  "Plan.md": "# Plan\nfirst line\n",
  "Projects/Roadmap.md": "roadmap\n",
  ".plumea/todos.json": JSON.stringify([
    {
      id: "l1",
      title: "Errands",
      date: today,
      time: "12:00",
      items: [{ id: "i1", content: "Buy bread", checked: false, time: "" }],
    },
  ]),
  ".plumea/vision-boards.json": JSON.stringify([
    {
      id: "b1",
      name: "Dreams",
      items: [{ id: "t1", type: "text", content: "Sail", position: { x: 100, y: 100 } }],
    },
  ]),
};

function storeTheme(mode) {
  localStorage.setItem(
    "plumea-theme-settings",
    JSON.stringify({ mode, accentColor: "pink", animations: false, fontSize: "medium", fontFamily: "inter" }),
  );
}

/**
 * Runs in the page: what the focused element shows. `shown` is true when it (or the nearest
 * `[data-focus-frame]` around it) draws an outline or a box-shadow ring at least 2 px wide whose
 * colour has at least 3:1 against the backdrop.
 */
function focusIndicator() {
  const active = document.activeElement;
  if (!active || active === document.body) return null;
  const canvas = document.createElement("canvas");
  canvas.width = 1;
  canvas.height = 1;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  const rgba = (color) => {
    context.clearRect(0, 0, 1, 1);
    context.fillStyle = "rgba(0, 0, 0, 0)";
    context.fillStyle = color;
    context.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = context.getImageData(0, 0, 1, 1).data;
    return [r, g, b, a / 255];
  };
  const over = (top, bottom) => [0, 1, 2].map((i) => top[i] * top[3] + bottom[i] * (1 - top[3])).concat(1);
  const backdrop = (element) => {
    const layers = [];
    for (let node = element; node; node = node.parentElement) {
      const color = rgba(getComputedStyle(node).backgroundColor);
      if (color[3] > 0) layers.push(color);
      if (color[3] === 1) break;
    }
    return layers.reverse().reduce((below, top) => over(top, below), [255, 255, 255, 1]);
  };
  const luminance = ([r, g, b]) => {
    const linear = (c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const contrast = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  const marks = (element) => {
    const style = getComputedStyle(element);
    // The ring's backdrop: what lies around the element, so its parent's background.
    const behind = backdrop(element.parentElement ?? element);
    const found = [];
    if (style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2)
      found.push({
        kind: "outline",
        width: parseFloat(style.outlineWidth),
        contrast: contrast(over(rgba(style.outlineColor), behind), behind),
      });
    if (style.boxShadow !== "none") {
      // "rgb(…) 0px 0px 0px 2px, …": split at the commas outside parentheses.
      for (const shadow of style.boxShadow.split(/,(?![^(]*\))/)) {
        const color = shadow.match(/(rgba?|oklch|oklab|hsla?|color)\([^)]*\)/)?.[0];
        const lengths = shadow
          .replace(color ?? "", "")
          .trim()
          .split(/\s+/)
          .map(parseFloat);
        const spread = lengths[3] ?? 0;
        if (color && spread >= 2 && !shadow.includes("inset") === true)
          found.push({ kind: "ring", width: spread, contrast: contrast(over(rgba(color), behind), behind) });
        else if (color && spread >= 2)
          found.push({
            kind: "inset ring",
            width: spread,
            contrast: contrast(over(rgba(color), backdrop(element)), backdrop(element)),
          });
      }
    }
    return found;
  };
  const frame = active.closest("[data-focus-frame]");
  const all = [...marks(active), ...(frame ? marks(frame) : [])];
  const name = (
    active.getAttribute("aria-label") ||
    active.textContent ||
    active.getAttribute("placeholder") ||
    ""
  )
    .trim()
    .replace(/\s+/g, " ")
    .slice(0, 60);
  return {
    name,
    role: active.getAttribute("role") || active.tagName.toLowerCase(),
    shown: all.some((mark) => mark.contrast >= 3),
    marks: all.map((mark) => `${mark.kind} ${mark.width}px ${mark.contrast.toFixed(2)}:1`),
  };
}

// A frame and a task after a key, so the focus style has been drawn.
const settle = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve) =>
        requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))),
      ),
  );

// The next Tab goes to the page's first stop: a focused, then blurred body is where the
// sequential focus order starts again (a plain blur would keep the old starting point).
async function fromTheTop(page) {
  await page.evaluate(() => {
    document.body.tabIndex = -1;
    document.body.focus();
    document.body.removeAttribute("tabindex");
  });
}

// What the focused element shows once its focus style is drawn: a style that follows the focus
// by a frame or two (a re-render, a transition) is waited for, a few frames at most.
async function probe(page) {
  let stop = null;
  for (let frame = 0; frame < 10; frame++) {
    await settle(page);
    stop = await page.evaluate(focusIndicator);
    if (!stop || stop.shown) return stop;
  }
  return stop;
}

/** Presses Tab from the top of the page until the focus comes round to where it began. */
async function walk(page) {
  await fromTheTop(page);
  const stops = [];
  const seen = new Set();
  for (let index = 0; index < MAX_STOPS; index++) {
    await page.keyboard.press("Tab");
    const stop = await probe(page);
    if (!stop) continue;
    const key = await page.evaluate(() => {
      const active = document.activeElement;
      active.dataset.walkId ??= String(Math.random());
      return active.dataset.walkId;
    });
    if (seen.has(key)) break;
    seen.add(key);
    stops.push(stop);
  }
  return stops;
}

for (const mode of ["midnight", "light"]) {
  test(`focus rings: every Tab stop on every route shows the focus (${mode})`, async () => {
    const tab = await browser.open("/", {
      folder: FOLDER,
      viewport: VIEWPORTS.wide,
      init: [storeTheme, mode],
    });
    const { page } = tab;
    await tab.writeFiles(FOLDER, FILES);
    await page.getByRole("button", { name: "Choose folder" }).first().click();
    await page.locator("[data-note]").first().waitFor();

    const missing = [];
    const names = new Set();
    for (const route of ROUTES) {
      if (route === "/") {
        await page.locator("[data-note]").filter({ hasText: "Plan" }).getByRole("button").first().click();
        await page.getByLabel("Note content").waitFor();
      } else {
        // Each page draws a main region of its own: the walk starts once the new one is there.
        await page.evaluate((to) => {
          window.__previousMain = document.getElementById("main-content");
          window.history.pushState(null, "", to);
          window.dispatchEvent(new PopStateEvent("popstate"));
        }, route);
        await page.waitForFunction(() => {
          const main = document.getElementById("main-content");
          return (
            main && main !== window.__previousMain && !document.querySelector("[data-slot=page-loading]")
          );
        });
        await settle(page);
      }
      if (route === "/") {
        // The menu bar is one Tab stop: its other triggers are reached with the arrows.
        // Reached by keys, as a user would, so the focus counts as the keyboard's.
        await fromTheTop(page);
        for (let presses = 0; presses < 10; presses++) {
          await page.keyboard.press("Tab");
          if ((await page.evaluate(() => document.activeElement?.textContent?.trim())) === "File") break;
        }
        const file = await probe(page);
        assert.equal(file?.name, "File");
        names.add(`${route} ${file.role} ${file.name}`);
        if (!file.shown)
          missing.push(`${route}: ${file.role} "${file.name}" (${file.marks.join(", ") || "nothing"})`);
        for (const next of ["Edit", "View"]) {
          await page.keyboard.press("ArrowRight");
          const stop = await probe(page);
          assert.equal(stop?.name, next);
          names.add(`${route} ${stop.role} ${stop.name}`);
          if (!stop.shown)
            missing.push(`${route}: ${stop.role} "${stop.name}" (${stop.marks.join(", ") || "nothing"})`);
        }
        await page.keyboard.press("Escape");
      }
      for (const stop of await walk(page)) {
        names.add(`${route} ${stop.role} ${stop.name}`);
        if (!stop.shown)
          missing.push(`${route}: ${stop.role} "${stop.name}" (${stop.marks.join(", ") || "nothing"})`);
      }
    }
    assert.deepEqual(missing, [], `Tab stops without a visible focus:\n${missing.join("\n")}`);
    // These must stay in the walk: were they dropped from it, their rings would go unchecked.
    for (const expected of [
      "/ menuitem File",
      "/ menuitem Edit",
      "/ menuitem View",
      "/ input Note title",
      "/settings tabpanel",
    ])
      assert.ok(
        [...names].some((name) => name.startsWith(expected)),
        `the walk never reached ${expected}`,
      );
    tab.assertNoConsoleErrors();
  });
}
