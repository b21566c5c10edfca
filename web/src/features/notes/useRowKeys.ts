import {
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
  type RefObject,
} from "react";
import { rowKeyAction, type KeyedRow } from "@/components/roving-list";
import { isNavigable, type NoteListRow } from "@/features/folders";

/** Marks a drawn row's element with its row's key. */
export const ROW_KEY_ATTRIBUTE = "data-row-key";

const keyOfElement = (element: Element | null) =>
  element?.closest(`[${ROW_KEY_ATTRIBUTE}]`)?.getAttribute(ROW_KEY_ATTRIBUTE) ?? null;

const itemOfRow = (list: HTMLElement, key: string) =>
  list.querySelector<HTMLElement>(`[${ROW_KEY_ATTRIBUTE}="${CSS.escape(key)}"] [data-nav-item]`);

/**
 * The notes list as one tab stop, worked over the rows rather than over the drawn elements, so
 * the keys reach rows scrolled out of the drawn window: the tab stop is the focused row, else
 * the open note's, else the row last used, else the first. That row is always drawn (the window
 * keeps it), so the focus is never lost to a scroll; a key that moves to an undrawn row makes
 * it the tab stop, which draws it, and focuses it once drawn.
 */
export function useRowKeys(
  rows: readonly NoteListRow[],
  listRef: RefObject<HTMLElement | null>,
  activeKey: string | null,
  onToggle: (path: string) => void,
) {
  const [lastUsed, setLastUsed] = useState<string | null>(null);
  const [focusInside, setFocusInside] = useState(false);
  const pendingFocus = useRef<string | null>(null);

  const indexOf = useMemo(() => new Map(rows.map((row, index) => [row.key, index])), [rows]);
  const keyed = useMemo<KeyedRow[]>(
    () =>
      rows.map((row) => ({
        navigable: isNavigable(row),
        expanded: row.kind === "folder" ? row.expanded : undefined,
        parent: row.parent,
      })),
    [rows],
  );

  const present = (key: string | null) => (key !== null && indexOf.has(key) ? key : null);
  const firstNavigable = rows.find(isNavigable)?.key ?? null;
  const tabStopKey =
    (focusInside ? present(lastUsed) : null) ?? present(activeKey) ?? present(lastUsed) ?? firstNavigable;
  const tabStop = tabStopKey === null ? -1 : (indexOf.get(tabStopKey) ?? -1);

  useLayoutEffect(() => {
    const key = pendingFocus.current;
    const list = listRef.current;
    if (key === null || !list) return;
    const item = itemOfRow(list, key);
    if (!item) return;
    pendingFocus.current = null;
    item.focus({ preventScroll: true });
    item.scrollIntoView?.({ block: "nearest" });
  });

  const onKeyDown = useCallback(
    (event: KeyboardEvent<HTMLElement>) => {
      const target = event.target as HTMLElement;
      if (target.closest("[role='menu']")) return;
      const key = keyOfElement(target);
      const index = key === null ? undefined : indexOf.get(key);
      if (index === undefined) return;
      if ((event.key === "F10" && event.shiftKey) || event.key === "ContextMenu") {
        const menu = target.closest("[data-nav-row]")?.querySelector<HTMLElement>("[data-row-menu]");
        if (!menu) return;
        event.preventDefault();
        // The menu buttons open from the keyboard as their own Enter would.
        menu.dispatchEvent(new globalThis.KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
        return;
      }
      if (!target.hasAttribute("data-nav-item")) return;
      const action = rowKeyAction(keyed, index, event.key);
      if (!action) return;
      event.preventDefault();
      const row = rows[index];
      if (action.kind === "toggle" && row.kind === "folder") onToggle(row.folder.path);
      if (action.kind !== "move") return;
      const next = rows[action.index].key;
      pendingFocus.current = next;
      setLastUsed(next);
      const list = listRef.current;
      const drawn = list ? itemOfRow(list, next) : null;
      if (drawn) {
        pendingFocus.current = null;
        drawn.focus({ preventScroll: true });
        drawn.scrollIntoView?.({ block: "nearest" });
      }
    },
    [indexOf, keyed, rows, onToggle, listRef],
  );

  // Focus that arrives by code (a menu or a dialog handing it back) moves the tab stop too.
  const onFocus = useCallback((event: FocusEvent<HTMLElement>) => {
    const key = keyOfElement(event.target);
    if (key === null) return;
    setLastUsed(key);
    setFocusInside(true);
  }, []);
  const onBlur = useCallback((event: FocusEvent<HTMLElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocusInside(false);
  }, []);

  return { tabStop, indexOf, onKeyDown, onFocus, onBlur };
}
