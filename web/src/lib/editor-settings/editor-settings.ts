export interface EditorSettings {
  autoSave: boolean;
}

export const EDITOR_SETTINGS_KEY = "plumea-editor-settings";
export const defaultEditorSettings: EditorSettings = { autoSave: false };

/** Anything but a JSON object with a boolean `autoSave` reads as the default. */
export function parseEditorSettings(raw: string | null): EditorSettings {
  if (raw === null) return { ...defaultEditorSettings };
  try {
    const parsed: unknown = JSON.parse(raw);
    if (
      parsed !== null &&
      typeof parsed === "object" &&
      typeof (parsed as EditorSettings).autoSave === "boolean"
    ) {
      return { autoSave: (parsed as EditorSettings).autoSave };
    }
  } catch {
    // Unreadable settings fall back to the default.
  }
  return { ...defaultEditorSettings };
}

export function loadEditorSettings(): EditorSettings {
  try {
    return parseEditorSettings(window.localStorage.getItem(EDITOR_SETTINGS_KEY));
  } catch {
    return { ...defaultEditorSettings };
  }
}

export function saveEditorSettings(settings: EditorSettings): void {
  try {
    window.localStorage.setItem(EDITOR_SETTINGS_KEY, JSON.stringify(settings));
  } catch (error) {
    console.error("Error saving editor settings:", error);
  }
}
