import type { MouseEvent } from "react";
import { IN_NOTE_ID_PREFIX } from "./sanitizeSchema";

/** Whether a link points into the note itself ("#section", "#fn-1"). */
export const isInNoteLink = (href: unknown): href is string => typeof href === "string" && href.startsWith("#");

function decodedFragment(href: string): string {
  try {
    return decodeURIComponent(href.slice(1));
  } catch {
    return href.slice(1);
  }
}

/**
 * The element a `#…` link names inside `container`: its id or name as written (prefixed), or
 * as heading ids are made (lower case), or already carrying the prefix.
 */
export function inNoteTarget(container: Element, href: string): Element | null {
  const fragment = decodedFragment(href);
  if (fragment === "") return null;
  const wanted = [
    IN_NOTE_ID_PREFIX + fragment,
    IN_NOTE_ID_PREFIX + fragment.toLowerCase(),
    fragment.startsWith(IN_NOTE_ID_PREFIX) ? fragment : null,
  ].filter((name): name is string => name !== null);
  const named = [...container.querySelectorAll("[id], [name]")];
  for (const name of wanted) {
    const found = named.find((element) => element.id === name || element.getAttribute("name") === name);
    if (found) return found;
  }
  return null;
}

/** Scrolls the preview to the target of an in-note link instead of leaving the page. */
export function followInNoteLink(event: MouseEvent<HTMLElement>) {
  if (!(event.target instanceof Element)) return;
  const link = event.target.closest("a");
  const href = link?.getAttribute("href");
  if (!link || !event.currentTarget.contains(link) || !isInNoteLink(href)) return;
  event.preventDefault();
  inNoteTarget(event.currentTarget, href)?.scrollIntoView({ block: "start" });
}
