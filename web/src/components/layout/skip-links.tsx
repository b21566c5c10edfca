import type { MouseEvent } from "react";
import { useLocation } from "react-router";

// Where "Skip to editor" lands, first that exists: the note's text, its title (the text is hidden
// in Preview), or the pane's own first control while no note is open.
const EDITOR_TARGETS = [
  "textarea[aria-label='Note content']",
  "input[aria-label='Note title']",
  "[data-editor-start]",
  "#main-content",
];

const LINK_CLASS =
  "sr-only rounded-md bg-primary px-3 py-2 text-sm font-medium text-primary-foreground focus:not-sr-only focus:fixed focus:top-2 focus:left-2 focus:z-50 focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2";

const onNotePage = (pathname: string) => pathname === "/" || pathname.startsWith("/note/");

function focusFirst(selectors: readonly string[], event: MouseEvent) {
  const target = selectors.map((selector) => document.querySelector<HTMLElement>(selector)).find(Boolean);
  if (!target) return;
  event.preventDefault();
  target.focus();
}

/**
 * The first stops of the tab order: on the note pages straight to the editor, past the header
 * and list; on every page to the page's own content, past the header.
 */
export function SkipLinks() {
  const { pathname } = useLocation();
  return (
    <>
      {onNotePage(pathname) ? (
        <a href="#main-content" className={LINK_CLASS} onClick={(event) => focusFirst(EDITOR_TARGETS, event)}>
          Skip to editor
        </a>
      ) : null}
      <a
        href="#main-content"
        className={LINK_CLASS}
        onClick={(event) => focusFirst(["#main-content"], event)}
      >
        Skip to content
      </a>
    </>
  );
}
