import { afterEach, describe, expect, it, vi } from "vitest";
import { formatAiError, normalizeAiError } from "./errors";
import { defaultModelSettings, loadModelSettings, MODEL_SETTINGS_KEY, saveModelSettings } from "./models";

describe("formatAiError", () => {
  const keyMissing = "No OpenAI API key is saved. Add one in Settings, under AI & Data.";
  it.each([
    ["a plain text rejection", keyMissing, keyMissing],
    [
      "an error with a null request id",
      { kind: "network", message: "Offline.", requestId: null, status: null },
      "Offline.",
    ],
    [
      "an error with an empty request id",
      { kind: "network", message: "Offline.", requestId: "", status: null },
      "Offline.",
    ],
    [
      "an error with a request id",
      { kind: "rateLimit", message: "Slow down.", requestId: "req_123", status: 429 },
      "Slow down. (request req_123)",
    ],
    ["an object with a message but no kind", { message: "internal detail" }, "The request to OpenAI failed."],
    ["a thrown program error", new TypeError("x is undefined"), "The request to OpenAI failed."],
    ["undefined", undefined, "The request to OpenAI failed."],
  ])("%s", (_name, value, expected) => {
    expect(formatAiError(value)).toBe(expected);
  });
});

describe("normalizeAiError", () => {
  it("reads a null kind as local and keeps the message", () => {
    expect(normalizeAiError({ kind: null, message: "Nope.", requestId: "r1", status: 400 })).toEqual({
      kind: "local",
      message: "Nope.",
      requestId: "r1",
      status: 400,
    });
  });

  it("fills a null message with the fixed text", () => {
    expect(normalizeAiError({ kind: "provider", message: null })).toEqual({
      kind: "provider",
      message: "The request to OpenAI failed.",
      requestId: null,
      status: null,
    });
  });
});

describe("model settings", () => {
  afterEach(() => {
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it.each([
    ["nothing stored", null, defaultModelSettings],
    ["corrupt JSON", "{oops", defaultModelSettings],
    [
      "a text model in the image list and a valid size",
      JSON.stringify({ textModel: "gpt-image-1", imageModel: "gpt-image-1-mini", imageSize: "auto" }),
      { textModel: "gpt-5.6-sol", imageModel: "gpt-image-1-mini", imageSize: "auto" },
    ],
    [
      "wrong letter case and wrong types",
      JSON.stringify({ textModel: "GPT-5", imageModel: 3, imageSize: "" }),
      defaultModelSettings,
    ],
    ["a stored null", "null", defaultModelSettings],
  ])("loads %s", (_name, raw, expected) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    if (raw !== null) localStorage.setItem(MODEL_SETTINGS_KEY, raw);
    expect(loadModelSettings()).toEqual(expected);
  });

  it("stores and returns the normalized record", () => {
    const stored = saveModelSettings({
      textModel: "gpt-5-mini",
      imageModel: "dall-e",
      imageSize: "1536x1024",
    });
    expect(stored).toEqual({ textModel: "gpt-5-mini", imageModel: "gpt-image-2", imageSize: "1536x1024" });
    expect(JSON.parse(localStorage.getItem(MODEL_SETTINGS_KEY)!)).toEqual(stored);
  });

  it("still returns the normalized record when the write fails", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    expect(saveModelSettings({ ...defaultModelSettings, textModel: "gpt-5" }).textModel).toBe("gpt-5");
    expect(warn).toHaveBeenCalledWith("Failed to save OpenAI model settings:", expect.any(Error));
  });
});
