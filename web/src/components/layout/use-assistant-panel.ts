import { useCallback, useEffect, useRef, useState } from "react";
import { currentOpener } from "@/components/ui/focus-memory";
import { captureReturnPoint, returnFocus, type ReturnPoint } from "@/components/ui/focus-return";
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
  /** Raised each time the user opens the panel (or asks for it open): the panel then takes the focus. */
  focusRequest: number;
}

const PANEL = "[data-slot=assistant-panel]";

// The focus goes back where it was when the panel closes while it held the focus (Ctrl+J from the
// composer, its own close button); closed from outside, the focus stays where the user put it.
function focusLeftWithPanel(): boolean {
  const active = document.activeElement;
  return !active || active === document.body || active.closest(PANEL) !== null;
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

  const [focusRequest, setFocusRequest] = useState(0);
  const shown = useRef(isOpen);
  const openedFrom = useRef<ReturnPoint | null>(null);

  const open = useCallback(() => {
    if (!shown.current) openedFrom.current = captureReturnPoint(currentOpener());
    shown.current = true;
    setIsOpen(true);
    setFocusRequest((count) => count + 1);
  }, []);
  const close = useCallback(() => {
    if (!shown.current) return;
    shown.current = false;
    setIsOpen(false);
    const point = openedFrom.current;
    openedFrom.current = null;
    if (point && focusLeftWithPanel()) returnFocus(point);
  }, []);
  const toggle = useCallback(() => (shown.current ? close() : open()), [open, close]);
  const setWidth = useCallback(
    (next: number) => {
      const clamped = clampAssistantWidth(next);
      setWidthState(clamped);
      storeWidth(clamped);
    },
    [storeWidth],
  );

  return { isOpen, width, open, close, toggle, setWidth, focusRequest };
}
