import {
  createContext,
  useCallback,
  useContext,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import {
  accentOptions,
  applyThemeSettings,
  defaultThemeSettings,
  fontOptions,
  loadThemeSettings,
  saveThemeSettings,
  themeOptions,
  type AccentColor,
  type FontFamilyId,
  type FontSize,
  type ThemeMode,
  type ThemeSettings,
} from "./theme-settings";

export interface ThemeContextValue {
  settings: ThemeSettings;
  setThemeMode: (mode: ThemeMode) => void;
  setAccentColor: (color: AccentColor) => void;
  setAnimations: (on: boolean) => void;
  setFontSize: (size: FontSize) => void;
  setFontFamily: (id: FontFamilyId) => void;
  resetToDefaults: () => void;
  availableThemes: typeof themeOptions;
  availableAccentColors: typeof accentOptions;
  availableFonts: typeof fontOptions;
}

/** What a change of the appearance tells the user; the app shows it (as a toast). */
export interface ThemeNotice {
  title: string;
  description: string;
}

const ThemeContext = createContext<ThemeContextValue | null>(null);

export function ThemeProvider({
  children,
  onNotice,
}: {
  children: ReactNode;
  onNotice?: (notice: ThemeNotice) => void;
}) {
  const noticeRef = useRef(onNotice);
  useLayoutEffect(() => {
    noticeRef.current = onNotice;
  });
  const toast = useCallback((notice: ThemeNotice) => noticeRef.current?.(notice), []);
  const [settings, setSettings] = useState<ThemeSettings>(() => loadThemeSettings());

  // Applied and stored after every change, so the normalized settings are written back at start-up too.
  useLayoutEffect(() => {
    applyThemeSettings(settings);
    saveThemeSettings(settings);
  }, [settings]);

  const update = useCallback((change: Partial<ThemeSettings>) => {
    setSettings((current) => ({ ...current, ...change }));
  }, []);

  const value = useMemo<ThemeContextValue>(
    () => ({
      settings,
      setThemeMode(mode) {
        update({ mode });
        const name = themeOptions.find((option) => option.mode === mode)?.name ?? mode;
        toast({ title: "Theme updated", description: `Switched to ${name}` });
      },
      setAccentColor(accentColor) {
        update({ accentColor });
        const name = accentOptions.find((option) => option.color === accentColor)?.name ?? accentColor;
        toast({ title: "Accent color updated", description: `Now using ${name}` });
      },
      setAnimations(animations) {
        update({ animations });
        toast({
          title: `Animations ${animations ? "enabled" : "disabled"}`,
          description: animations ? "Smooth animations are now active" : "Animations have been reduced",
        });
      },
      setFontSize(fontSize) {
        update({ fontSize });
        toast({ title: "Font size updated", description: `Font size set to ${fontSize}` });
      },
      setFontFamily(fontFamily) {
        update({ fontFamily });
        const name = fontOptions.find((font) => font.id === fontFamily)?.name ?? fontFamily;
        toast({ title: "Font updated", description: `Now using ${name}` });
      },
      resetToDefaults() {
        setSettings({ ...defaultThemeSettings });
        toast({ title: "Settings reset", description: "All theme settings have been reset to defaults" });
      },
      availableThemes: themeOptions,
      availableAccentColors: accentOptions,
      availableFonts: fontOptions,
    }),
    [settings, update, toast],
  );

  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  const context = useContext(ThemeContext);
  if (!context) throw new Error("useTheme must be used within a ThemeProvider");
  return context;
}
