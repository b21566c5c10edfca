import { useCallback, useLayoutEffect, useRef, type ReactElement, type RefObject } from "react";
import { currentOpener } from "./focus-memory";
import { captureReturnPoint, returnFocus, type ReturnPoint } from "./focus-return";

// Mounted inside the dialog's content, so it runs when the dialog opens (the content's wrapper
// renders while closed too), and as a layout effect, before the dialog moves the focus inside.
function CaptureOpener({ intoRef }: { intoRef: RefObject<ReturnPoint | null> }) {
  useLayoutEffect(() => {
    intoRef.current = captureReturnPoint(currentOpener());
  }, [intoRef]);
  return null;
}

/**
 * Gives a dialog's content focus return: render `capture` inside the content and pass
 * `onCloseAutoFocus` to it. The consumer's own handler runs first and keeps the focus where it
 * put it by preventing the default; `returnFocusTo`, asked at close, names a better target than
 * the opener (the row a rename produced).
 */
export function useReturnFocus(
  onCloseAutoFocus?: (event: Event) => void,
  returnFocusTo?: () => HTMLElement | null,
): { capture: ReactElement; onCloseAutoFocus: (event: Event) => void } {
  const point = useRef<ReturnPoint | null>(null);
  const handler = useCallback(
    (event: Event) => {
      onCloseAutoFocus?.(event);
      if (event.defaultPrevented) return;
      event.preventDefault();
      const named = returnFocusTo?.();
      const target = named ? captureReturnPoint(named) : point.current;
      point.current = null;
      if (target) returnFocus(target);
    },
    [onCloseAutoFocus, returnFocusTo],
  );
  return { capture: <CaptureOpener intoRef={point} />, onCloseAutoFocus: handler };
}
