import { useCallback, useEffect, useState } from "react";
import { usePaneSize } from "./use-pane-size";

export const ASSISTANT_OPEN_KEY = "plumea-ai-panel-open";
export const ASSISTANT_PANE_KEY = "ai-panel";
export const ASSISTANT_MIN_WIDTH = 300;
export const ASSISTANT_MAX_WIDTH = 640;
export const ASSISTANT_DEFAULT_WIDTH = 380;

export function clampAssistantWidth(width: number): number {
  return Math.min(ASSISTANT_MAX_WIDTH, Math.max(ASSISTANT_MIN_WIDTH, Math.round(width)));
}

function readOpenFlag(): boolean {
  try {
    return window.localStorage.getItem(ASSISTANT_OPEN_KEY) === "true";
  } catch {
    return false;
  }
}

export interface AssistantPanelState {
  isOpen: boolean;
  width: number;
  open: () => void;
  close: () => void;
  toggle: () => void;
  setWidth: (width: number) => void;
}

export function useAssistantPanel(): AssistantPanelState {
  const [storedWidth, storeWidth] = usePaneSize(ASSISTANT_PANE_KEY);
  const [isOpen, setIsOpen] = useState(readOpenFlag);
  const [width, setWidthState] = useState(() => clampAssistantWidth(storedWidth ?? ASSISTANT_DEFAULT_WIDTH));

  useEffect(() => {
    try {
      window.localStorage.setItem(ASSISTANT_OPEN_KEY, isOpen ? "true" : "false");
    } catch {
      // The panel keeps working with its state in memory.
    }
  }, [isOpen]);

  const open = useCallback(() => setIsOpen(true), []);
  const close = useCallback(() => setIsOpen(false), []);
  const toggle = useCallback(() => setIsOpen((current) => !current), []);
  const setWidth = useCallback(
    (next: number) => {
      const clamped = clampAssistantWidth(next);
      setWidthState(clamped);
      storeWidth(clamped);
    },
    [storeWidth],
  );

  return { isOpen, width, open, close, toggle, setWidth };
}
