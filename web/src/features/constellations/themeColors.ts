const SLATE = "148, 163, 184";

/** A theme custom property's value as a canvas colour with the wanted alpha. */
export function themeColor(value: string, alpha: number): string {
  const text = value.trim();
  if (text === "") return `rgba(${SLATE}, ${alpha})`;
  // A colour written out in full already carries its own alpha.
  if (text.startsWith("#") || text.startsWith("rgb(") || text.startsWith("rgba(")) return text;
  const inner = text
    .replace(/^hsla?\(/, "")
    .replace(/\)$/, "")
    .trim();
  const parts = (inner.includes(",") ? inner.split(",") : inner.split(/\s+/)).map((part) => part.trim());
  const [hue, saturation, lightness] = parts;
  return `hsla(${hue}, ${saturation}, ${lightness}, ${alpha})`;
}

export type ThemeColorName = "primary" | "accent" | "muted-foreground" | "foreground" | "background";

const THEME_COLOR_NAMES: readonly ThemeColorName[] = [
  "primary",
  "accent",
  "muted-foreground",
  "foreground",
  "background",
];

/** The custom properties the map is drawn in, as one string, to tell whether any of them changed. */
export function themeColorValues(): string {
  const style = getComputedStyle(document.body);
  return THEME_COLOR_NAMES.map((name) => style.getPropertyValue(`--${name}`).trim()).join("|");
}

/**
 * Reads the theme colours where the theme and accent classes set them (the body), so the map follows
 * the mode and accent the user picked.
 */
export function readThemeColors(): (name: ThemeColorName, alpha: number) => string {
  const style = getComputedStyle(document.body);
  const values = new Map<ThemeColorName, string>();
  return (name, alpha) => {
    if (!values.has(name)) values.set(name, style.getPropertyValue(`--${name}`));
    return themeColor(values.get(name)!, alpha);
  };
}
