import { describe, expect, it } from "vitest";
import { listSizePercent } from "./paneSizes";

const base = { listDefaultPx: undefined, listDefaultSize: 20, listMaxSize: 70, listMinPx: 240 };

describe("listSizePercent", () => {
  it.each([
    ["stored 400 px of 1000", { width: 1000, storedPx: 400 }, 40],
    ["stored 400 px of 500 hits the maximum", { width: 500, storedPx: 400 }, 70],
    ["nothing stored uses the default percent", { width: 2000, storedPx: undefined }, 20],
    ["default px when nothing is stored", { width: 1000, storedPx: undefined, listDefaultPx: 270 }, 27],
    ["never below the minimum", { width: 1000, storedPx: 100 }, 24],
  ])("%s", (_name, options, expected) => {
    expect(listSizePercent({ ...base, ...options }).size).toBeCloseTo(expected);
  });
});
