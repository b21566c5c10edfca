import { describe, expect, it } from "vitest";
import { atLeast, listSizePercent } from "./paneSizes";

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

describe("atLeast", () => {
  it.each([
    // The calendar's month pane: 24 per cent, never below 320 px.
    [24, 320, 1000, "320px"],
    [24, 320, 2000, "24%"],
    [24, 320, 1333.4, "24%"],
    // The events pane: 28 per cent, never below 300 px.
    [28, 300, 800, "300px"],
    [28, 300, 1200, "28%"],
    // Not measured yet: the share alone.
    [24, 320, 0, "24%"],
  ])("%i%% or %i px of a %f px layout is %s", (percent, px, width, expected) => {
    expect(atLeast(percent, px, width)).toBe(expected);
  });
});
