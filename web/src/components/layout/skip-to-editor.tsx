import { useLocation } from "react-router";

// Where the link lands, first that exists: the note's text, its title (the text is hidden in
// Preview), or the pane's own first control while no note is open.
const TARGETS = [
  "textarea[aria-label='Note content']",
  "input[aria-label='Note title']",
  "[data-editor-start]",
  "#main-content",
];

const onNotePage = (pathname: string) => pathname === "/" || pathname.startsWith("/note/");

/** The first stop of the tab order on the note pages: straight to the editor, past the header and list. */
export function SkipToEditor() {
  const { pathname } = useLocation();
  if (!onNotePage(pathname)) return null;
  return (
    <a
      href="#main-content"
      className="sr-only rounded-md bg-primary px-3 py-2 text-sm font-medium text-primary-foreground focus:not-sr-only focus:fixed focus:top-2 focus:left-2 focus:z-50"
      onClick={(event) => {
        const target = TARGETS.map((selector) => document.querySelector<HTMLElement>(selector)).find(Boolean);
        if (!target) return;
        event.preventDefault();
        target.focus();
      }}
    >
      Skip to editor
    </a>
  );
}
