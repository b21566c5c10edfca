import {
  useCallback,
  useLayoutEffect,
  useRef,
  type FocusEvent,
  type KeyboardEvent,
  type RefObject,
} from "react";

/**
 * The notes list and folder tree as one tab stop: every row's main button carries
 * `data-nav-item` and is left out of the tab order, but one (the open note's row, else the
 * last one used, else the first) takes Tab. Arrow keys, Home and End move between rows;
 * Right opens a closed folder or enters an open one, Left closes an open folder or goes up
 * to the row's folder; Enter and Space are the buttons' own. Shift+F10 or the context-menu
 * key opens the row's menu (the element marked `data-row-menu` in the row's
 * `data-nav-row`).
 *
 * Rows come and go with searches, folders and paging, and there may be thousands of them,
 * so the tab stop is kept on the elements themselves rather than in each row's props.
 */
const NAV_ITEM = "data-nav-item";
const NAV_ROW = "data-nav-row";
const ROW_MENU = "data-row-menu";

const itemsIn = (container: HTMLElement) => [...container.querySelectorAll<HTMLElement>(`[${NAV_ITEM}]`)];

/** Where a row's menu hands the focus back when it closes: the row's main button. */
export function focusRowOf(trigger: Element | null, event: Event) {
  const item = rowItemOf(trigger);
  if (!item) return;
  event.preventDefault();
  item.focus();
}

/** The row's main button for any element inside the row (its menu button, a marker). */
export function rowItemOf(element: Element | null): HTMLElement | null {
  if (!element) return null;
  if (element.hasAttribute(NAV_ITEM)) return element as HTMLElement;
  return element.closest(`[${NAV_ROW}]`)?.querySelector<HTMLElement>(`[${NAV_ITEM}]`) ?? null;
}

function folderItemAbove(item: HTMLElement): HTMLElement | null {
  const ownFolder = item.closest("li[data-folder]");
  // A folder's own button sits in its folder's item: the one above is the next folder out.
  const isFolder = item.getAttribute("aria-expanded") !== null;
  const folder = isFolder ? ownFolder?.parentElement?.closest("li[data-folder]") : ownFolder;
  return folder?.querySelector<HTMLElement>(`[${NAV_ITEM}]`) ?? null;
}

export function useRovingList(containerRef: RefObject<HTMLElement | null>) {
  const lastUsed = useRef<HTMLElement | null>(null);

  // After every render of the list: exactly one row takes Tab.
  useLayoutEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    const items = itemsIn(container);
    if (items.length === 0) return;
    const focused = rowItemOf(document.activeElement);
    const chosen =
      (focused && container.contains(focused) ? focused : null) ??
      items.find((item) => item.getAttribute("aria-current") === "true") ??
      (lastUsed.current && container.contains(lastUsed.current) ? lastUsed.current : null) ??
      items[0];
    for (const item of container.querySelectorAll<HTMLElement>(`[${NAV_ITEM}][tabindex="0"]`)) {
      if (item !== chosen) item.tabIndex = -1;
    }
    chosen.tabIndex = 0;
  });

  const moveTo = useCallback(
    (item: HTMLElement | null | undefined) => {
      const container = containerRef.current;
      if (!item || !container) return;
      for (const other of container.querySelectorAll<HTMLElement>(`[${NAV_ITEM}][tabindex="0"]`)) {
        other.tabIndex = -1;
      }
      item.tabIndex = 0;
      lastUsed.current = item;
      item.focus();
      item.scrollIntoView?.({ block: "nearest" });
    },
    [containerRef],
  );

  const onKeyDown = useCallback(
    (event: KeyboardEvent<HTMLElement>) => {
      const container = containerRef.current;
      const target = event.target as HTMLElement;
      if (!container || target.closest("[role='menu']")) return;
      const item = rowItemOf(target);
      if (!item || !container.contains(item)) return;

      if ((event.key === "F10" && event.shiftKey) || event.key === "ContextMenu") {
        const menu = item.closest(`[${NAV_ROW}]`)?.querySelector<HTMLElement>(`[${ROW_MENU}]`);
        if (!menu) return;
        event.preventDefault();
        // The menu buttons open from the keyboard as their own Enter would.
        menu.dispatchEvent(new globalThis.KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
        return;
      }
      if (item !== target) return;
      const items = itemsIn(container);
      const index = items.indexOf(item);
      const expanded = item.getAttribute("aria-expanded");
      let next: HTMLElement | null | undefined;
      switch (event.key) {
        case "ArrowDown":
          next = items[index + 1];
          break;
        case "ArrowUp":
          next = items[index - 1];
          break;
        case "Home":
          next = items[0];
          break;
        case "End":
          next = items.at(-1);
          break;
        case "ArrowRight":
          if (expanded === "false") {
            event.preventDefault();
            item.click();
            return;
          }
          // An open folder's first row, when it has one.
          if (expanded === "true" && item.closest("li[data-folder]")?.contains(items[index + 1] ?? null)) {
            next = items[index + 1];
          }
          break;
        case "ArrowLeft":
          if (expanded === "true") {
            event.preventDefault();
            item.click();
            return;
          }
          next = folderItemAbove(item);
          break;
        default:
          return;
      }
      event.preventDefault();
      moveTo(next);
    },
    [containerRef, moveTo],
  );

  const onFocus = useCallback((event: FocusEvent<HTMLElement>) => {
    const item = rowItemOf(event.target);
    if (item?.hasAttribute(NAV_ITEM)) lastUsed.current = item;
  }, []);

  return { onKeyDown, onFocus };
}
