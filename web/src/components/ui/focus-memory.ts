// Every dialog here is opened from state, not from a Radix trigger, and is often opened from a
// menu item that is gone by the time the dialog mounts. This keeps the last element the user
// was on, so the dialog can learn what opened it.

import { rowItemOf } from "@/components/roving-list";

let lastFocused: HTMLElement | null = null;

const MAX_MENU_DEPTH = 4;

/**
 * Where a dialog opened from `element` gives the focus back: the element that opened the menu
 * it sits in (through sub-menus), else the element; a list row's own menu button or other
 * out-of-tab-order button stands for its row, the list's one tab stop.
 */
export function outsideMenus(element: HTMLElement): HTMLElement {
  const opener = menuOpener(element);
  const offTabOrder = opener.hasAttribute("data-row-menu") || opener.getAttribute("tabindex") === "-1";
  return (offTabOrder ? rowItemOf(opener) : null) ?? opener;
}

function menuOpener(element: HTMLElement): HTMLElement {
  let current = element;
  for (let depth = 0; depth < MAX_MENU_DEPTH; depth += 1) {
    const menu = current.closest<HTMLElement>("[role=menu]");
    if (!menu?.id) return current;
    const trigger = current.ownerDocument.querySelector<HTMLElement>(
      `[aria-controls="${CSS.escape(menu.id)}"]`,
    );
    if (!trigger || trigger === current) return current;
    current = trigger;
  }
  return current;
}

/** Starts remembering where the focus was; returns the function that stops it. */
export function installFocusMemory(doc: Document = document): () => void {
  const onFocusIn = (event: FocusEvent) => {
    if (!(event.target instanceof HTMLElement)) return;
    // The menu's trigger is looked up now: the menu (and with it the link to its trigger)
    // unmounts when an item is chosen.
    lastFocused = outsideMenus(event.target);
  };
  doc.addEventListener("focusin", onFocusIn);
  return () => {
    doc.removeEventListener("focusin", onFocusIn);
    lastFocused = null;
  };
}

/** What a dialog mounting now was opened from: the focused element, else the last one remembered. */
export function currentOpener(doc: Document = document): HTMLElement | null {
  const active = doc.activeElement;
  if (active instanceof HTMLElement && active !== doc.body && active.isConnected) return outsideMenus(active);
  return lastFocused;
}
