import { describe, expect, it } from "vitest";
import { parseEditorSettings } from "./editor-settings";

describe("parseEditorSettings", () => {
  it.each([
    [null, false],
    ['{"autoSave":true}', true],
    ['{"autoSave":false}', false],
    ['{"autoSave":"yes"}', false],
    ["[true]", false],
    ["not json", false],
  ])("%s reads as autoSave %s", (raw, autoSave) => {
    expect(parseEditorSettings(raw)).toEqual({ autoSave });
  });
});
