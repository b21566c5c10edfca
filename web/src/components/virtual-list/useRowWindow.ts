import { useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { drawnRanges, rowOffsets, visibleRange, type RowRange } from "./windowing";

/** Marks a drawn row's element with its index, so the window can measure it. */
export const ROW_INDEX_ATTRIBUTE = "data-row-index";

// Before the pane has a size (its first drawing, or a test page with no layout), the window
// assumes a tall pane: drawing a few rows too many costs little, too few would show a gap.
const ASSUMED_VIEWPORT = 800;

interface Viewport {
  /** How far the list's top has been scrolled above the pane's top. */
  top: number;
  height: number;
}

export interface RowWindowOptions<K extends string> {
  /** The element that scrolls; the list may sit below other content in it. */
  scrollRef: RefObject<HTMLElement | null>;
  /** The element holding the rows. */
  listRef: RefObject<HTMLElement | null>;
  count: number;
  kindOf: (index: number) => K;
  /** A first guess of each kind's height in pixels, until a drawn row of that kind is measured. */
  estimates: Readonly<Record<K, number>>;
  /** Rows drawn wherever the list is scrolled (the tab stop, the focused row). */
  kept: readonly number[];
  /** Rows drawn beyond each edge of the pane, so a short scroll shows no blank. */
  overscan: number;
}

function viewportOf(scroller: HTMLElement, list: HTMLElement): Viewport {
  const listTop =
    list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
  return { top: scroller.scrollTop - listTop, height: scroller.clientHeight };
}

const sameRange = (a: RowRange, b: RowRange) => a.start === b.start && a.end === b.end;

/**
 * Which rows of a long list to draw: those in the scrolling pane plus `overscan` on each side,
 * and the `kept` ones. Drawn rows are measured as they change size (a font size or a zoom), and
 * each kind's measured height stands for the rows of that kind that are not drawn.
 */
export function useRowWindow<K extends string>({
  scrollRef,
  listRef,
  count,
  kindOf,
  estimates,
  kept,
  overscan,
}: RowWindowOptions<K>) {
  const [heights, setHeights] = useState<Readonly<Record<string, number>>>(estimates);
  const [viewport, setViewport] = useState<Viewport>({ top: 0, height: 0 });
  const offsets = useMemo(
    () => rowOffsets(count, (index) => heights[kindOf(index)] ?? 0),
    [count, kindOf, heights],
  );
  const windowOf = (at: Viewport, within: Float64Array) =>
    visibleRange(within, at.top, at.height > 0 ? at.height : ASSUMED_VIEWPORT, overscan);
  const shown = windowOf(viewport, offsets);

  // Scrolling redraws only when the window moves past a row; between rows nothing renders.
  const latest = useRef({ offsets, shown, windowOf });
  useLayoutEffect(() => {
    latest.current = { offsets, shown, windowOf };
  });
  useEffect(() => {
    const scroller = scrollRef.current;
    const list = listRef.current;
    if (!scroller || !list) return;
    let frame = 0;
    const read = () => {
      frame = 0;
      const next = viewportOf(scroller, list);
      const current = latest.current;
      if (!sameRange(current.windowOf(next, current.offsets), current.shown)) setViewport(next);
    };
    const onScroll = () => {
      if (frame === 0) frame = requestAnimationFrame(read);
    };
    scroller.addEventListener("scroll", onScroll, { passive: true });
    const resized =
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver(() => setViewport(viewportOf(scroller, list)));
    resized?.observe(scroller);
    return () => {
      scroller.removeEventListener("scroll", onScroll);
      resized?.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [scrollRef, listRef]);

  // Each kind's height is the mean of its drawn rows; a change of more than half a pixel
  // moves the spacers.
  const kindOfRef = useRef(kindOf);
  const measurer = useRef<ResizeObserver | null>(null);
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      const sums = new Map<string, { total: number; rows: number }>();
      for (const element of list.querySelectorAll<HTMLElement>(`[${ROW_INDEX_ATTRIBUTE}]`)) {
        const height = element.getBoundingClientRect().height;
        const index = Number(element.getAttribute(ROW_INDEX_ATTRIBUTE));
        if (!(height > 0) || !(index < latest.current.offsets.length - 1)) continue;
        const kind = kindOfRef.current(index);
        const sum = sums.get(kind) ?? { total: 0, rows: 0 };
        sum.total += height;
        sum.rows += 1;
        sums.set(kind, sum);
      }
      setHeights((current) => {
        let changed = false;
        const next = { ...current };
        for (const [kind, sum] of sums) {
          const mean = sum.total / sum.rows;
          if (Math.abs((current[kind] ?? 0) - mean) > 0.5) {
            next[kind] = mean;
            changed = true;
          }
        }
        return changed ? next : current;
      });
    });
    measurer.current = observer;
    return () => {
      observer.disconnect();
      measurer.current = null;
    };
  }, [listRef]);
  // After every drawing: the rows drawn now are the ones measured.
  useLayoutEffect(() => {
    kindOfRef.current = kindOf;
    const list = listRef.current;
    const observer = measurer.current;
    if (!observer || !list) return;
    observer.disconnect();
    for (const element of list.querySelectorAll(`[${ROW_INDEX_ATTRIBUTE}]`)) observer.observe(element);
  });

  const runs = drawnRanges(shown, kept, count);
  return { offsets, runs };
}
