export * from "./theme-settings";
export { ThemeProvider, useTheme, type ThemeContextValue, type ThemeNotice } from "./theme-provider";
export { loadWebFonts, webFontsUrl } from "./web-fonts";
