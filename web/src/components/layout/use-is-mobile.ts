import { useEffect, useState } from "react";

export const MOBILE_BREAKPOINT = 768;
const NARROW_QUERY = `(max-width: ${MOBILE_BREAKPOINT - 1}px)`;

/** Whether the window is narrower than 768 px; false on the first render, then tracks the media query. */
export function useIsMobile(): boolean {
  const [isMobile, setIsMobile] = useState(false);
  useEffect(() => {
    const query = window.matchMedia(NARROW_QUERY);
    const update = () => setIsMobile(window.innerWidth < MOBILE_BREAKPOINT);
    update();
    query.addEventListener("change", update);
    return () => query.removeEventListener("change", update);
  }, []);
  return isMobile;
}
