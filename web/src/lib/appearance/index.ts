export * from "./theme-settings";
export { ThemeProvider, useTheme, type ThemeContextValue } from "./theme-provider";
export { loadWebFonts, webFontsUrl } from "./web-fonts";
