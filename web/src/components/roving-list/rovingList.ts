import {
  useCallback,
  useLayoutEffect,
  useRef,
  type FocusEvent,
  type KeyboardEvent,
  type RefObject,
} from "react";

/**
 * A list or tree as one tab stop: every row's main control carries `data-nav-item` and is
 * left out of the tab order, but one (the current row, else the last one used, else the
 * first) takes Tab. Arrow keys, Home and End move between rows; Right opens a closed group
 * or enters an open one, Left closes an open group or goes up to the group's own row;
 * Enter and Space are the controls' own. Shift+F10 or the context-menu key opens the row's
 * menu (the element marked `data-row-menu` in the row's `data-nav-row`).
 *
 * A group is an `li[data-nav-group]`: its first nav item is its own row, the nav items
 * nested in it are its members. A row opens and closes through its nav item's own
 * `aria-expanded`, or, when the nav item has none (a checkbox), through the row's button
 * marked `data-nav-expander`.
 *
 * Rows come and go with searches, folders and paging, and there may be thousands of them,
 * so the tab stop is kept on the elements themselves rather than in each row's props.
 */
const NAV_ITEM = "data-nav-item";
const NAV_ROW = "data-nav-row";
const NAV_GROUP = "data-nav-group";
const NAV_EXPANDER = "data-nav-expander";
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

const headOf = (group: Element | null | undefined) =>
  group?.querySelector<HTMLElement>(`[${NAV_ITEM}]`) ?? null;

function groupItemAbove(item: HTMLElement): HTMLElement | null {
  const ownGroup = item.closest(`li[${NAV_GROUP}]`);
  // A group's own row sits in its group's item: the one above is the next group out.
  const group = headOf(ownGroup) === item ? ownGroup?.parentElement?.closest(`li[${NAV_GROUP}]`) : ownGroup;
  return headOf(group);
}

/** What opens and closes the row's group: the item itself, or the row's expander button. */
function toggleOf(item: HTMLElement): HTMLElement | null {
  if (item.hasAttribute("aria-expanded")) return item;
  return item.closest(`[${NAV_ROW}]`)?.querySelector<HTMLElement>(`[${NAV_EXPANDER}][aria-expanded]`) ?? null;
}

function makeTabStop(container: HTMLElement, item: HTMLElement) {
  for (const other of container.querySelectorAll<HTMLElement>(`[${NAV_ITEM}][tabindex="0"]`)) {
    if (other !== item) other.tabIndex = -1;
  }
  item.tabIndex = 0;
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
    makeTabStop(container, chosen);
  });

  const moveTo = useCallback(
    (item: HTMLElement | null | undefined) => {
      const container = containerRef.current;
      if (!item || !container) return;
      makeTabStop(container, item);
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
      const toggle = toggleOf(item);
      const expanded = toggle?.getAttribute("aria-expanded");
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
            toggle?.click();
            return;
          }
          // An open group's first row, when it has one.
          if (expanded === "true" && item.closest(`li[${NAV_GROUP}]`)?.contains(items[index + 1] ?? null)) {
            next = items[index + 1];
          }
          break;
        case "ArrowLeft":
          if (expanded === "true") {
            event.preventDefault();
            toggle?.click();
            return;
          }
          next = groupItemAbove(item);
          break;
        default:
          return;
      }
      event.preventDefault();
      moveTo(next);
    },
    [containerRef, moveTo],
  );

  // Focus that arrives by code (a menu or dialog handing it back) moves the tab stop too, so
  // Tab out and back in returns to the same row.
  const onFocus = useCallback(
    (event: FocusEvent<HTMLElement>) => {
      const container = containerRef.current;
      const item = rowItemOf(event.target);
      if (!container || !item?.hasAttribute(NAV_ITEM) || !container.contains(item)) return;
      lastUsed.current = item;
      makeTabStop(container, item);
    },
    [containerRef],
  );

  return { onKeyDown, onFocus };
}
