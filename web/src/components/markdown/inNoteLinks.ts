import type { MouseEvent } from "react";
import { IN_NOTE_ID_PREFIX } from "./sanitizeSchema";

/** Whether a link points into the note itself ("#section", "#fn-1"). */
export const isInNoteLink = (href: unknown): href is string =>
  typeof href === "string" && href.startsWith("#");

function decodedFragment(href: string): string {
  try {
    return decodeURIComponent(href.slice(1));
  } catch {
    return href.slice(1);
  }
}

/** The ids or names a `#…` link may mean, in the order they are tried. */
export function inNoteNames(href: string): string[] {
  const fragment = decodedFragment(href);
  if (fragment === "") return [];
  return [
    IN_NOTE_ID_PREFIX + fragment,
    IN_NOTE_ID_PREFIX + fragment.toLowerCase(),
    fragment.startsWith(IN_NOTE_ID_PREFIX) ? fragment : null,
  ].filter((name): name is string => name !== null);
}

/**
 * The element a `#…` link names inside `container`: its id or name as written (prefixed), or
 * as heading ids are made (lower case), or already carrying the prefix.
 */
export function inNoteTarget(container: Element, href: string): Element | null {
  const wanted = inNoteNames(href);
  if (wanted.length === 0) return null;
  const named = [...container.querySelectorAll("[id], [name]")];
  for (const name of wanted) {
    const found = named.find((element) => element.id === name || element.getAttribute("name") === name);
    if (found) return found;
  }
  return null;
}

/**
 * Scrolls the preview to the target of an in-note link instead of leaving the page. A target
 * that is not drawn (a long note draws only what is near the screen) goes to `notDrawn`.
 */
export function followInNoteLink(event: MouseEvent<HTMLElement>, notDrawn?: (href: string) => void) {
  if (!(event.target instanceof Element)) return;
  const link = event.target.closest("a");
  const href = link?.getAttribute("href");
  if (!link || !event.currentTarget.contains(link) || !isInNoteLink(href)) return;
  event.preventDefault();
  const target = inNoteTarget(event.currentTarget, href);
  if (target) target.scrollIntoView({ block: "start" });
  else notDrawn?.(href);
}
