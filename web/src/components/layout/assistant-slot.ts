import { createContext, type ReactNode } from "react";
import type { AssistantPanelState } from "./use-assistant-panel";

/** The app hands the layout its assistant here, so the layout never imports a feature. */
export const AssistantPanelSlot = createContext<((panel: AssistantPanelState) => ReactNode) | null>(null);
