import { useEffect, useRef, useState, type ReactNode } from "react";

const PAGE = 60;

/**
 * Draws a long list a page at a time: the next page follows when the end of the drawn part
 * scrolls into view. A search over thousands of notes then costs one page per keystroke.
 * A new `startKey` (a new query) starts again from the first page; new items under the same
 * key (a note saved, bodies arriving behind the list) keep the pages already drawn.
 */
export function IncrementalList<T>({
  items,
  label,
  render,
  startKey = "",
}: {
  items: readonly T[];
  label: string;
  render: (item: T) => ReactNode;
  startKey?: string;
}) {
  const [limit, setLimit] = useState(PAGE);
  const [shownKey, setShownKey] = useState(startKey);
  if (shownKey !== startKey) {
    setShownKey(startKey);
    setLimit(PAGE);
  }
  const sentinel = useRef<HTMLLIElement>(null);
  const more = items.length > limit;

  useEffect(() => {
    const element = sentinel.current;
    if (!more || !element || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) setLimit((current) => current + PAGE);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [more, limit]);

  return (
    <ul aria-label={label}>
      {items.slice(0, limit).map(render)}
      {more ? <li ref={sentinel} aria-hidden className="h-8" /> : null}
    </ul>
  );
}
