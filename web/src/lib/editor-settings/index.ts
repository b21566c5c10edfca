export * from "./editor-settings";
export {
  EditorSettingsProvider,
  useEditorSettings,
  type EditorSettingsContextValue,
} from "./editor-settings-provider";
