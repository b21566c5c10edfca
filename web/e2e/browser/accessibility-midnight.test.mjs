// Every route, menu and dialog in the Midnight theme at the three window sizes, scanned with axe-core
// (see a11y-scan.mjs): no serious or critical finding, every page headed, in order and in landmarks.
import { test } from "node:test";

import { SIZES, walkAccessibility } from "./a11y-scan.mjs";
import { useBrowser } from "./harness.mjs";

const browser = useBrowser();

for (const size of SIZES) {
  test(`accessibility walk, midnight, ${size}`, { timeout: 300_000 }, () =>
    walkAccessibility(browser, { mode: "midnight", size }),
  );
}
