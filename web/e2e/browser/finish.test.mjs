// The finish of the pages in a real engine, measured from computed styles and boxes: the
// calendar's size and colours, muted fills in the light theme, where new board items land,
// the add-picture dialog, and the constellation page on a phone-sized window.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useBrowser, VIEWPORTS } from "./harness.mjs";

const browser = useBrowser();
const THEME_KEY = "plumea-theme-settings";
const ACCENTS = ["blue", "pink", "orange", "purple", "green"];
const MODES = ["midnight", "light"];

const tomorrowNoon = () => {
  const day = new Date();
  return new Date(day.getFullYear(), day.getMonth(), day.getDate() + 1, 12).toISOString();
};

/** Opens the seeded folder at `route` with the given appearance. */
async function openSeeded(
  folder,
  route,
  { viewport = VIEWPORTS.wide, mode = "midnight", accent = "pink" } = {},
) {
  const tab = await browser.open("/", { viewport, folder });
  await tab.writeFiles(folder, {
    "Dentist.md": `---\ncreated: ${tomorrowNoon()}\ntags: [Work, Personal, Ideas, Important]\n---\n**Bold** and [link](x)\n`,
    "Projects/Plan.md": "# Plan\n\nThe plan for spring\n",
  });
  await setAppearance(tab, mode, accent);
  await tab.page.getByRole("button", { name: "Choose folder" }).first().click();
  await tab.page.locator("[data-note]").first().waitFor();
  if (route !== "/") await goTo(tab, route);
  return tab;
}

async function setAppearance(tab, mode, accent) {
  await tab.page.evaluate(
    ([key, settings]) => localStorage.setItem(key, JSON.stringify(settings)),
    [THEME_KEY, { mode, accentColor: accent, fontSize: "medium" }],
  );
  await tab.page.reload({ waitUntil: "load" });
}

/** In-page navigation, so the chosen folder stays open. */
async function goTo(tab, route) {
  await tab.page.evaluate((path) => {
    history.pushState(null, "", path);
    dispatchEvent(new PopStateEvent("popstate"));
  }, route);
}

// Runs in the page: the contrast of an element's text with what lies behind it.
function textContrast(element) {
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
  const layers = [];
  for (let node = element; node; node = node.parentElement) {
    const color = rgba(getComputedStyle(node).backgroundColor);
    if (color[3] > 0) layers.push(color);
    if (color[3] === 1) break;
  }
  const behind = layers.reverse().reduce((below, top) => over(top, below), [255, 255, 255, 1]);
  const text = over(rgba(getComputedStyle(element).color), behind);
  const luminance = ([r, g, b]) => {
    const linear = (c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const [light, dark] = [luminance(text), luminance(behind)].sort((x, y) => y - x);
  return Math.round(((light + 0.05) / (dark + 0.05)) * 100) / 100;
}

test("calendar: the month is 3 rem cells with 1 rem text and a 1.25 rem caption, the To-Do picker stays small, cards show plain text", async () => {
  const tab = await openSeeded("e2e/finish-calendar", "/calendar");
  const { page } = tab;
  const card = page.locator("[data-testid='calendar-event']").filter({ hasText: "Dentist" });
  await card.waitFor();
  await card.getByText("Bold and link", { exact: true }).waitFor();
  assert.equal(await card.getByText("**Bold**").count(), 0);
  assert.equal(await card.getByRole("heading", { level: 3, name: "Dentist" }).count(), 1);

  const sizes = await page.evaluate(() => {
    const day = document.querySelector(".calendar-wrapper .rdp-day_button");
    const caption = document.querySelector(".calendar-wrapper .rdp-caption_label");
    const box = day.getBoundingClientRect();
    return {
      width: box.width,
      height: box.height,
      dayFont: getComputedStyle(day).fontSize,
      captionFont: getComputedStyle(caption).fontSize,
    };
  });
  assert.deepEqual(sizes, { width: 48, height: 48, dayFont: "16px", captionFont: "20px" });

  await goTo(tab, "/todos");
  await page.getByRole("button", { name: "Add List" }).click();
  await page.locator("#list-date").click();
  const pickerDay = await page
    .getByRole("dialog")
    .locator(".rdp-day_button")
    .first()
    .evaluate((day) => day.getBoundingClientRect().width);
  assert.equal(pickerDay, 36);
  tab.assertNoConsoleErrors();
});

test("calendar: the chosen day reads at 4.5:1 with every accent in both modes, and tag chips do too", async () => {
  const tab = await openSeeded("e2e/finish-contrast", "/calendar");
  const { page } = tab;
  const results = [];
  for (const mode of MODES) {
    for (const accent of ACCENTS) {
      await setAppearance(tab, mode, accent);
      await goTo(tab, "/calendar");
      await page.getByRole("button", { name: "Today", exact: true }).click();
      const selected = page.locator(".calendar-wrapper button[aria-label$='selected']");
      await selected.waitFor();
      // Colour changes are short transitions: wait for the settled colour.
      await page.waitForFunction(
        (element) => element.getAnimations().length === 0,
        await selected.elementHandle(),
      );
      results.push([mode, accent, await selected.evaluate(textContrast)]);
    }
    await page.getByRole("tab", { name: "Upcoming" }).click();
    const chips = page
      .locator("[data-testid='calendar-event']")
      .filter({ hasText: "Dentist" })
      .locator("span.rounded-full");
    await chips.first().waitFor();
    for (const chip of await chips.all()) {
      results.push([mode, await chip.textContent(), await chip.evaluate(textContrast)]);
    }
  }
  const low = results.filter(([, , ratio]) => ratio < 4.5);
  assert.deepEqual(low, [], `under 4.5:1: ${JSON.stringify(low)}`);
  assert.equal(results.length, 2 * (ACCENTS.length + 4));
});

test("light theme: muted fills stand out from the white card, on the calendar and the cheat sheet", async () => {
  const tab = await openSeeded("e2e/finish-muted", "/calendar", { mode: "light" });
  const { page } = tab;
  await page.locator("[data-slot='tabs-list']").first().waitFor();
  const background = (locator) => locator.evaluate((element) => getComputedStyle(element).backgroundColor);
  const card = await background(page.locator("[data-testid='calendar-event']").first());
  const tabs = await background(page.locator("[data-slot='tabs-list']").first());
  assert.equal(card, "rgb(255, 255, 255)");
  assert.notEqual(tabs, card);

  await goTo(tab, "/markdown-cheatsheet");
  const source = page.locator("pre[aria-label$='Markdown']").first();
  await source.waitFor();
  assert.notEqual(await background(source), "rgb(255, 255, 255)");
  // Muted text on the muted fill still reads.
  await page.evaluate(() => {
    const probe = document.createElement("p");
    probe.className = "bg-muted text-muted-foreground";
    probe.dataset.probe = "";
    probe.textContent = "probe";
    document.querySelector("main")?.append(probe);
  });
  const ratio = await page.locator("p[data-probe]").evaluate(textContrast);
  assert.ok(ratio >= 4.5, `muted text on muted reads at ${ratio}`);
});

test("vision board: the second card leaves the first card's buttons free; a broken address shows the substitute and no engine file field", async () => {
  const tab = await openSeeded("e2e/finish-board", "/vision-board");
  const { page } = tab;
  for (const text of ["First card", "Second card"]) {
    await page.getByRole("button", { name: "Add Text" }).click();
    await page.getByPlaceholder("Enter your text...").fill(text);
    await page.getByRole("button", { name: "Add", exact: true }).click();
    await page.getByRole("group", { name: `Text card "${text}"` }).waitFor();
  }
  for (const name of ['Delete item Text card "First card"', 'Set item color for Text card "First card"']) {
    const button = page.getByRole("button", { name });
    const box = await button.boundingBox();
    const hit = await page.evaluate(
      ([x, y, label]) => document.elementFromPoint(x, y)?.closest(`[aria-label='${label}']`) !== null,
      [box.x + box.width / 2, box.y + box.height / 2, name],
    );
    assert.equal(hit, true, `${name} is covered`);
  }

  await page.getByRole("button", { name: "Add Image" }).click();
  const dialog = page.getByRole("dialog", { name: "Add Image" });
  await dialog.getByRole("button", { name: "Choose local image file" }).waitFor();
  const fileField = await dialog.locator("input[type='file']").boundingBox();
  assert.ok(!fileField || (fileField.width <= 1 && fileField.height <= 1), "the engine's file field shows");
  // Nothing listens on the discard port: the picture fails at once.
  await dialog.getByRole("textbox", { name: "Image URL" }).fill("http://127.0.0.1:9/gone.png");
  await dialog.getByText("This address does not show a picture.").waitFor();
  const preview = await dialog.locator("img").evaluate((image) => ({
    src: new URL(image.src).pathname,
    loaded: image.complete && image.naturalWidth > 0,
  }));
  assert.deepEqual(preview, { src: "/image-error.svg", loaded: true });
});

test("constellations at 390 px: title, panel, map and list are stacked, none covering another", async () => {
  const tab = await openSeeded("e2e/finish-stars", "/constellations", { viewport: VIEWPORTS.narrow });
  const { page } = tab;
  await page.getByRole("heading", { name: "Constellation View" }).waitFor();
  const list = page.getByRole("navigation", { name: "Notes and tags" });
  await list.waitFor();
  const boxes = {
    title: await page.getByRole("heading", { name: "Constellation View" }).boundingBox(),
    panel: await page.locator("section[aria-labelledby='content-similarity-title']").boundingBox(),
    map: await page.getByRole("img", { name: "Map of notes and tags" }).boundingBox(),
    list: await list.boundingBox(),
  };
  const intersect = (a, b) =>
    a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  const names = Object.keys(boxes);
  for (const [i, first] of names.entries())
    for (const second of names.slice(i + 1))
      assert.equal(intersect(boxes[first], boxes[second]), false, `${first} and ${second} overlap`);
  assert.ok(boxes.title.y < boxes.panel.y && boxes.panel.y < boxes.map.y && boxes.map.y < boxes.list.y);
  assert.ok(boxes.map.height >= 0.55 * VIEWPORTS.narrow.height, "the map is not 60 % of the window high");
  assert.equal(
    await list.getByRole("button", { name: /^Notes without tags, \d+ notes?$/ }).count(),
    1,
    "the untagged notes are not listed",
  );
  tab.assertNoConsoleErrors();
});

test("calendar at 390 px: the whole month, its buttons and the events are stacked inside the window", async () => {
  const tab = await openSeeded("e2e/finish-calendar", "/calendar", { viewport: VIEWPORTS.narrow });
  const { page } = tab;
  const width = VIEWPORTS.narrow.width;
  const month = page.locator(".calendar-wrapper");
  await month.waitFor();
  const inside = async (locator, name) => {
    const box = await locator.boundingBox();
    assert.ok(box, `${name} is not shown`);
    assert.ok(box.x >= 0 && box.x + box.width <= width, `${name} is cut off: ${JSON.stringify(box)}`);
    return box;
  };
  for (const day of ["Sunday", "Saturday"]) await inside(month.locator(`th[aria-label='${day}']`), day);
  await inside(page.getByRole("button", { name: /previous month/i }), "the previous-month button");
  await inside(page.getByRole("button", { name: /next month/i }), "the next-month button");
  const monthBox = await month.boundingBox();
  const events = await inside(page.getByRole("heading", { name: "Upcoming Events" }), "the events");
  assert.ok(events.y >= monthBox.y + monthBox.height, "the events are not below the month");
  await page.getByText("Dentist").scrollIntoViewIfNeeded();
  await inside(page.getByText("Dentist"), "the event card");
  assert.equal(
    await page.evaluate(() => document.documentElement.scrollWidth),
    width,
    "the page scrolls sideways",
  );
  tab.assertNoConsoleErrors();
});
