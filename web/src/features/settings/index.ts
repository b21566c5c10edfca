export { SettingsPage } from "./settings-page";
export type { SettingsLinkState } from "./settings-page";
