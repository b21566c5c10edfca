import { useLayoutEffect, useState } from "react";

const FALLBACK_PX = 270;
const MIN_PX = 240;

/**
 * The list pane's default width for the Notes and To-Do pages: where the header's navigation
 * divider starts, so the list's right border lines up with it.
 */
export function useListPaneWidth(): { ready: boolean; listDefaultPx: number; listMinPx: number } {
  const [edge, setEdge] = useState<number | null>(null);

  useLayoutEffect(() => {
    const measure = () => {
      const divider = document.querySelector("[data-nav-divider]");
      const left = divider ? Math.round(divider.getBoundingClientRect().left) : 0;
      setEdge(left);
    };
    measure();
    const leading = document.querySelector("[data-nav-leading]");
    if (!leading || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(leading);
    return () => observer.disconnect();
  }, []);

  return { ready: edge !== null, listDefaultPx: edge && edge > 0 ? edge : FALLBACK_PX, listMinPx: MIN_PX };
}
