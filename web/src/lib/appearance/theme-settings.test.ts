import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  applyThemeSettings,
  defaultThemeSettings,
  fontStack,
  loadThemeSettings,
  parseStoredThemeSettings,
} from "./theme-settings";

function resetDocument() {
  document.body.className = "";
  document.documentElement.className = "";
  document.documentElement.style.removeProperty("--app-font");
}

function appliedState() {
  return {
    body: [...document.body.classList].sort(),
    root: [...document.documentElement.classList].sort(),
    font: document.documentElement.style.getPropertyValue("--app-font"),
  };
}

describe("reading stored appearance", () => {
  it.each([
    ["nothing stored", null, defaultThemeSettings],
    ["a legacy mode", '{"mode":"aurora"}', { ...defaultThemeSettings, mode: "midnight" }],
    ["an unknown font", '{"fontFamily":"comic","mode":"light"}', { ...defaultThemeSettings, mode: "light" }],
    [
      "the retired glass intensity",
      '{"glassIntensity":3,"accentColor":"green"}',
      { ...defaultThemeSettings, accentColor: "green" },
    ],
    [
      "values outside their lists",
      '{"mode":"neon","fontSize":"huge"}',
      { ...defaultThemeSettings, mode: "neon", fontSize: "huge" },
    ],
    ["a non-object", "42", defaultThemeSettings],
  ])("%s", (_name, raw, expected) => {
    expect(parseStoredThemeSettings(raw)).toEqual(expected);
  });

  it("falls back to the defaults with a console error when the value is not JSON", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const storage = { getItem: () => "{not json" };
    expect(loadThemeSettings(storage)).toEqual(defaultThemeSettings);
    expect(error).toHaveBeenCalledWith("Error loading theme settings:", expect.any(SyntaxError));
    error.mockRestore();
  });

  it("gives the base stack for a font outside the list", () => {
    expect(fontStack("poppins")).toBe("'Poppins', 'Inter', system-ui, -apple-system, sans-serif");
    expect(fontStack("nope")).toBe("'Inter', system-ui, -apple-system, sans-serif");
  });
});

describe("applying appearance to the document", () => {
  beforeEach(resetDocument);
  afterEach(() => {
    resetDocument();
    localStorage.clear();
  });

  it("replaces earlier classes and sets exactly one size class", () => {
    document.body.classList.add("theme-midnight", "accent-blue", "motion-off", "keep-me");
    document.documentElement.classList.add("text-sm");
    applyThemeSettings({
      ...defaultThemeSettings,
      mode: "light",
      accentColor: "orange",
      fontSize: "large",
      fontFamily: "geist",
    });
    expect(appliedState()).toEqual({
      body: ["accent-orange", "keep-me", "theme-light"],
      root: ["text-lg"],
      font: "'Geist', 'Inter', system-ui, -apple-system, sans-serif",
    });
  });
});
