// The built page in an ordinary browser: it renders at the root and at an
// address that names no route, without a console error.
import assert from "node:assert/strict";
import { stat } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { launchChromium, useBrowser, VIEWPORTS } from "./harness.mjs";

const browser = useBrowser();

for (const [route, viewport] of [
  ["/", "desktop"],
  ["/", "narrow"],
  ["/no/such/route", "desktop"],
]) {
  test(`the page renders at ${route} (${viewport})`, async () => {
    const tab = await browser.open(route, { viewport: VIEWPORTS[viewport] });
    await tab.page.waitForFunction(() => document.getElementById("root")?.childElementCount > 0);
    assert.equal(await tab.page.title(), "Plumea");
    assert.equal(new URL(tab.page.url()).pathname, route);
    tab.assertNoConsoleErrors();
  });
}

test("the folder picker stand-in answers with an origin-private folder", async () => {
  const tab = await browser.open("/", { folder: "e2e/workspace" });
  await tab.writeFiles("e2e/workspace", { "a.md": "# A", "sub/b.md": "B" });
  const seen = await tab.page.evaluate(async () => {
    const dir = await window.showDirectoryPicker();
    const names = [];
    for await (const [name] of dir.entries()) names.push(name);
    return { name: dir.name, names: names.sort() };
  });
  assert.deepEqual(seen, { name: "workspace", names: ["a.md", "sub"] });
  assert.deepEqual(await tab.readFiles("e2e/workspace"), { "a.md": "# A", "sub/b.md": "B" });
});

test("Chromium keeps its own files in a folder of its own and leaves nothing behind", async () => {
  const own = await launchChromium();
  const home = own.homeFolder;
  const exists = (folder) =>
    stat(folder).then(
      () => true,
      () => false,
    );
  try {
    const page = await (await own.newContext()).newPage();
    await page.goto("about:blank");
    // Its crash handler's folder, which lands in the user's configuration otherwise.
    assert.equal(await exists(path.join(home, "config", "chromium", "Crash Reports")), true);
  } finally {
    await own.close();
  }
  assert.equal(await exists(home), false, `${home} was left behind`);
});
