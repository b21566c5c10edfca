import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";
import {
  defaultEditorSettings,
  loadEditorSettings,
  saveEditorSettings,
  type EditorSettings,
} from "./editor-settings";

export interface EditorSettingsContextValue {
  settings: EditorSettings;
  setAutoSave: (autoSave: boolean) => void;
  resetEditorSettings: () => void;
}

const EditorSettingsContext = createContext<EditorSettingsContextValue | null>(null);

export function EditorSettingsProvider({ children }: { children: ReactNode }) {
  const [settings, setSettings] = useState<EditorSettings>(() => loadEditorSettings());

  const change = useCallback((next: EditorSettings) => {
    setSettings(next);
    saveEditorSettings(next);
  }, []);

  const value = useMemo<EditorSettingsContextValue>(
    () => ({
      settings,
      setAutoSave: (autoSave) => change({ ...settings, autoSave }),
      resetEditorSettings: () => change({ ...defaultEditorSettings }),
    }),
    [settings, change],
  );

  return <EditorSettingsContext.Provider value={value}>{children}</EditorSettingsContext.Provider>;
}

export function useEditorSettings(): EditorSettingsContextValue {
  const context = useContext(EditorSettingsContext);
  if (!context) throw new Error("useEditorSettings must be used within an EditorSettingsProvider");
  return context;
}
