// Appearance settings: their values, how stored values are read back, and how they reach the document.

export type ThemeMode = "midnight" | "light";
export type AccentColor = "blue" | "pink" | "orange" | "purple" | "green";
export type FontSize = "small" | "medium" | "large";
export type FontFamilyId = "inter" | "poppins" | "outfit" | "geist" | "jakarta";

export interface ThemeSettings {
  mode: ThemeMode;
  accentColor: AccentColor;
  animations: boolean;
  fontSize: FontSize;
  fontFamily: FontFamilyId;
}

export const THEME_STORAGE_KEY = "plumea-theme-settings";

export const defaultThemeSettings: ThemeSettings = {
  mode: "midnight",
  accentColor: "pink",
  animations: true,
  fontSize: "medium",
  fontFamily: "inter",
};

export interface ThemeOption {
  mode: ThemeMode;
  name: string;
  description: string;
  swatch: string;
}

export const themeOptions: readonly ThemeOption[] = [
  {
    mode: "midnight",
    name: "Midnight",
    description: "Dark charcoal surfaces with crisp light text",
    swatch: "#141416",
  },
  { mode: "light", name: "Light", description: "Soft white surfaces with dark text", swatch: "#f7f7f8" },
];

/** Modes of older versions, all shown as Midnight now. */
export const legacyThemeModes: readonly string[] = ["cosmic", "aurora", "frost"];

export interface AccentOption {
  color: AccentColor;
  name: string;
  cssClass: string;
  hexValue: string;
}

export const accentOptions: readonly AccentOption[] = [
  { color: "blue", name: "Ocean Blue", cssClass: "accent-blue", hexValue: "#3b82f6" },
  { color: "pink", name: "Rose Pink", cssClass: "accent-pink", hexValue: "#ec4899" },
  { color: "orange", name: "Sunset Orange", cssClass: "accent-orange", hexValue: "#f97316" },
  { color: "purple", name: "Royal Purple", cssClass: "accent-purple", hexValue: "#8b5cf6" },
  { color: "green", name: "Forest Green", cssClass: "accent-green", hexValue: "#10b981" },
];

export const baseFontStack = "'Inter', system-ui, -apple-system, sans-serif";

export interface FontOption {
  id: FontFamilyId;
  name: string;
  stack: string;
}

export const fontOptions: readonly FontOption[] = [
  { id: "inter", name: "Inter", stack: baseFontStack },
  { id: "poppins", name: "Poppins", stack: `'Poppins', ${baseFontStack}` },
  { id: "outfit", name: "Outfit", stack: `'Outfit', ${baseFontStack}` },
  { id: "geist", name: "Geist", stack: `'Geist', ${baseFontStack}` },
  { id: "jakarta", name: "Plus Jakarta Sans", stack: `'Plus Jakarta Sans', ${baseFontStack}` },
];

export function fontStack(id: string): string {
  return fontOptions.find((font) => font.id === id)?.stack ?? baseFontStack;
}

const fontSizeClasses: Record<string, string> = { small: "text-sm", medium: "text-base", large: "text-lg" };
const modeClasses = themeOptions.map((option) => `theme-${option.mode}`);
const accentClasses = accentOptions.map((option) => option.cssClass);

/**
 * Reads the stored text. Legacy modes become midnight, the retired `glassIntensity` goes, and an unknown
 * font is dropped; other stored values win over the defaults as they are, even outside their lists, so a
 * value from a newer version survives a round trip. Throws when the text is not JSON.
 */
export function parseStoredThemeSettings(raw: string | null): ThemeSettings {
  if (raw === null) return { ...defaultThemeSettings };
  const parsed: unknown = JSON.parse(raw);
  if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed))
    return { ...defaultThemeSettings };
  const stored = { ...(parsed as Record<string, unknown>) };
  if (typeof stored.mode === "string" && legacyThemeModes.includes(stored.mode)) stored.mode = "midnight";
  delete stored.glassIntensity;
  if (!fontOptions.some((font) => font.id === stored.fontFamily)) delete stored.fontFamily;
  return { ...defaultThemeSettings, ...stored } as ThemeSettings;
}

/** Reads the settings from storage; unreadable or unparsable values give the defaults. */
export function loadThemeSettings(storage: Pick<Storage, "getItem"> = window.localStorage): ThemeSettings {
  try {
    return parseStoredThemeSettings(storage.getItem(THEME_STORAGE_KEY));
  } catch (error) {
    console.error("Error loading theme settings:", error);
    return { ...defaultThemeSettings };
  }
}

export function saveThemeSettings(
  settings: ThemeSettings,
  storage: Pick<Storage, "setItem"> = window.localStorage,
): void {
  try {
    storage.setItem(THEME_STORAGE_KEY, JSON.stringify(settings));
  } catch (error) {
    console.error("Error saving theme settings:", error);
  }
}

/** Puts the mode, accent, motion and font classes and the font variable on the document. */
export function applyThemeSettings(settings: ThemeSettings, doc: Document = document): void {
  const body = doc.body;
  body.classList.remove(...modeClasses, ...accentClasses);
  body.classList.add(`theme-${settings.mode}`, `accent-${settings.accentColor}`);
  body.classList.toggle("motion-off", settings.animations === false);

  const root = doc.documentElement;
  root.style.setProperty("--app-font", fontStack(settings.fontFamily));
  root.classList.remove("text-sm", "text-base", "text-lg");
  const sizeClass = fontSizeClasses[settings.fontSize];
  if (sizeClass) root.classList.add(sizeClass);
}
