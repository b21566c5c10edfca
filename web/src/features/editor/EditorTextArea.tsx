import { Fragment, useEffect, useLayoutEffect, useMemo, useRef, type RefObject } from "react";
import { cn } from "@/lib/utils";
import type { FindHighlight } from "./FindReplaceBar";
import { useLatest } from "./useLatest";

const SURFACE =
  "col-start-1 row-start-1 m-0 w-full resize-none overflow-auto border-0 p-4 font-mono text-sm leading-6 whitespace-pre-wrap break-words";

/**
 * The note's text with every match marked, drawn under a text area whose own letters are
 * transparent: this copy is what the user reads while matches are shown, so it keeps the
 * text colour, and the marks carry a dark text on their light fill in both themes.
 */
function MatchLayer({ text, highlight }: { text: string; highlight: FindHighlight }) {
  const parts: React.ReactNode[] = [];
  let from = 0;
  highlight.matches.forEach((match, index) => {
    parts.push(<Fragment key={`t${index}`}>{text.slice(from, match.start)}</Fragment>);
    const current = index === highlight.currentIndex;
    parts.push(
      <mark
        key={`m${index}`}
        data-match-index={index}
        className={cn(
          "rounded-sm text-neutral-950",
          current ? "bg-amber-400 outline-2 outline-amber-600" : "bg-amber-200",
        )}
      >
        {text.slice(match.start, match.end)}
      </mark>,
    );
    from = match.end;
  });
  parts.push(<Fragment key="end">{text.slice(from)}</Fragment>);
  // A final line break needs a character after it to take up its line, as in the text area.
  parts.push(<Fragment key="tail">{"\u200b"}</Fragment>);
  return parts;
}

export function EditorTextArea({
  textareaRef,
  value,
  onChange,
  highlight,
  readOnly = false,
}: {
  textareaRef: RefObject<HTMLTextAreaElement | null>;
  value: string;
  onChange: (text: string) => void;
  highlight: FindHighlight;
  readOnly?: boolean;
}) {
  const layerRef = useRef<HTMLDivElement>(null);
  // The field holds its own text, and its element is made again only when its look changes:
  // React writes a text area's default value (its whole text, as a child node) on every update
  // of the element, which for a long note costs more than the keystroke itself. Text set from
  // outside the field (the toolbar, replace, the disk's version, the assistant) is put in here.
  useLayoutEffect(() => {
    const area = textareaRef.current;
    if (area && area.value !== value) area.value = value;
  }, [textareaRef, value]);
  const latestChange = useLatest(onChange);
  const showMatches = highlight.isOpen && highlight.matches.length > 0;

  const syncScroll = () => {
    const area = textareaRef.current;
    const layer = layerRef.current;
    if (area && layer) {
      layer.scrollTop = area.scrollTop;
      layer.scrollLeft = area.scrollLeft;
    }
  };

  useLayoutEffect(() => {
    if (!showMatches) return;
    const frame = requestAnimationFrame(syncScroll);
    return () => cancelAnimationFrame(frame);
  });

  // Bring the current match into view, with a small margin, once it changes.
  useEffect(() => {
    if (!showMatches || highlight.currentIndex < 0) return;
    const frame = requestAnimationFrame(() => {
      const area = textareaRef.current;
      const mark = layerRef.current?.querySelector<HTMLElement>(
        `[data-match-index="${highlight.currentIndex}"]`,
      );
      if (!area || !mark) return;
      const margin = Math.min(24, area.clientHeight / 4);
      const top = mark.offsetTop;
      const bottom = top + mark.offsetHeight;
      if (top < area.scrollTop + margin) area.scrollTop = Math.max(0, top - margin);
      else if (bottom > area.scrollTop + area.clientHeight - margin) {
        area.scrollTop = bottom - area.clientHeight + margin;
      }
      syncScroll();
    });
    return () => cancelAnimationFrame(frame);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [highlight.currentIndex, showMatches]);

  const field = useMemo(
    () => (
      <textarea
        ref={textareaRef}
        aria-label="Note content"
        placeholder="Start typing..."
        spellCheck
        readOnly={readOnly}
        onChange={(event) => latestChange.current(event.target.value)}
        onScroll={() => {
          const area = textareaRef.current;
          const layer = layerRef.current;
          if (area && layer) {
            layer.scrollTop = area.scrollTop;
            layer.scrollLeft = area.scrollLeft;
          }
        }}
        className={cn(
          SURFACE,
          "relative bg-transparent text-foreground caret-foreground outline-none placeholder:text-muted-foreground",
          showMatches && "text-transparent selection:bg-primary/30",
        )}
      />
    ),
    [textareaRef, readOnly, showMatches, latestChange],
  );

  return (
    // The text area draws no outline of its own (the find marks sit under it): its frame shows the focus.
    <div
      data-focus-frame=""
      className="relative grid h-full min-h-0 grid-cols-1 grid-rows-1 bg-surface-input focus-within:ring-2 focus-within:ring-ring focus-within:ring-inset"
    >
      {showMatches ? (
        <div
          ref={layerRef}
          aria-hidden
          className={cn(SURFACE, "pointer-events-none relative text-foreground")}
        >
          <MatchLayer text={value} highlight={highlight} />
        </div>
      ) : null}
      {field}
    </div>
  );
}
