import { memo, useEffect, useLayoutEffect, useReducer, useRef, useState } from "react";
import type { RootContent } from "hast";
import { inNoteNames, inNoteTarget } from "./inNoteLinks";
import { MarkdownFrame } from "./MarkdownContent";
import type { PreviewSnapshot } from "./previewBlocks";
import { PieceHeights, pieceNaming, pieceTop, shownPieces } from "./previewWindow";
import { renderTree } from "./renderTree";

const PreviewBlock = memo(function PreviewBlock({ nodes }: { nodes: RootContent[] }) {
  return renderTree(nodes);
});

/** The nearest box that scrolls the preview: its own pane, else the page. */
function scrollerOf(element: HTMLElement): HTMLElement {
  for (let at = element.parentElement; at; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if (overflowY === "auto" || overflowY === "scroll") return at;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

interface View {
  top: number;
  height: number;
}

const startingView = (): View => ({ top: 0, height: window.innerHeight || 1000 });

/** The stretch of the frame the scroller shows, in the frame's own coordinates. */
function viewOf(frame: HTMLElement, scroller: HTMLElement): View {
  const top = scroller.getBoundingClientRect().top - frame.getBoundingClientRect().top;
  return { top, height: scroller.clientHeight || window.innerHeight || 1000 };
}

/** The drawn pieces' first elements' tops, and where the last one ends. */
function measuredTops(frame: HTMLElement, elements: readonly number[], spacerAbove: boolean) {
  const children = frame.children;
  let index = spacerAbove ? 1 : 0;
  const tops: (number | null)[] = [];
  let end = 0;
  for (const count of elements) {
    const first = count > 0 ? (children[index] as HTMLElement | undefined) : undefined;
    tops.push(first ? first.offsetTop : null);
    for (let i = 0; i < count; i++) {
      const element = children[index + i] as HTMLElement | undefined;
      if (element) end = Math.max(end, element.offsetTop + element.offsetHeight);
    }
    index += count;
  }
  return { tops, end };
}

/**
 * A long note's preview, drawn a piece at a time: only the pieces near the visible stretch
 * are in the page, with spacers of the others' heights (guessed, then measured) around them.
 */
export const WindowedPreview = memo(function WindowedPreview({
  snapshot,
  noteLength,
}: {
  snapshot: PreviewSnapshot | null;
  /** The length of the note's newest text (the snapshot may show an older one). */
  noteLength: number;
}) {
  const frameRef = useRef<HTMLDivElement>(null);
  const [heights] = useState(() => new PieceHeights());
  const [view, setView] = useState<View>(startingView);
  const [, remeasured] = useReducer((count: number) => count + 1, 0);
  // An in-note link to a piece not drawn: the piece is drawn, then its target scrolled to. A
  // piece the worker has not sent yet is waited for, until the whole note has come.
  const [jump, setJump] = useState<string | null>(null);

  const pieces = snapshot?.pieces ?? [];
  const sizes = pieces.map((piece) => heights.of(piece));
  const jumpTo = jump === null ? -1 : pieceNaming(pieces, inNoteNames(jump));
  const windowTop = jumpTo >= 0 ? pieceTop(sizes, jumpTo) : view.top;
  const shown = shownPieces(sizes, noteLength, windowTop, view.height);
  const drawn = pieces.slice(shown.first, shown.last + 1);

  useEffect(() => {
    const frame = frameRef.current;
    if (!frame) return;
    const scroller = scrollerOf(frame);
    let frameRequest = 0;
    const follow = () => {
      cancelAnimationFrame(frameRequest);
      frameRequest = requestAnimationFrame(() => {
        const next = viewOf(frame, scroller);
        setView((current) =>
          Math.abs(current.top - next.top) < 1 && current.height === next.height ? current : next,
        );
      });
    };
    follow();
    const target: EventTarget = scroller === document.scrollingElement ? window : scroller;
    target.addEventListener("scroll", follow, { passive: true });
    const resizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(follow);
    resizes?.observe(scroller);
    return () => {
      cancelAnimationFrame(frameRequest);
      target.removeEventListener("scroll", follow);
      resizes?.disconnect();
    };
  }, []);

  // Measure what was drawn; a piece above the visible stretch that turns out taller or shorter
  // than guessed moves the scroll position with it, so what is on screen stays put.
  useLayoutEffect(() => {
    const frame = frameRef.current;
    if (!frame || drawn.length === 0) return;
    const { tops, end } = measuredTops(
      frame,
      drawn.map((piece) => piece.elements),
      shown.above > 0,
    );
    let changed = false;
    let shift = 0;
    drawn.forEach((piece, index) => {
      const top = tops[index];
      const next = tops.slice(index + 1).find((value) => value !== null) ?? end;
      const height = top === null ? 0 : Math.max(0, next - top);
      const before = heights.of(piece);
      if (heights.measure(piece.key, height)) {
        changed = true;
        if (top !== null && top + height <= windowTop) shift += height - before;
      }
    });
    heights.keepOnly(pieces);
    if (shift !== 0 && frame.parentElement) scrollerOf(frame).scrollTop += shift;
    if (changed) remeasured();
  });

  // The linked piece is drawn now: scroll to the target, and follow the scroll from there.
  useLayoutEffect(() => {
    const frame = frameRef.current;
    if (!frame || jump === null) return;
    if (jumpTo < 0) {
      if (snapshot?.complete !== null) setJump(null);
      return;
    }
    inNoteTarget(frame, jump)?.scrollIntoView({ block: "start" });
    setJump(null);
    setView(viewOf(frame, scrollerOf(frame)));
  }, [jump, jumpTo, snapshot]);

  const bringIn = (href: string) => setJump(href);

  return (
    <MarkdownFrame ref={frameRef} onTargetNotDrawn={bringIn}>
      {shown.above > 0 ? <div aria-hidden style={{ height: shown.above }} /> : null}
      {drawn.map((piece) => (
        <PreviewBlock key={piece.key} nodes={snapshot?.nodes.get(piece.key) ?? []} />
      ))}
      {shown.below > 0 ? <div aria-hidden style={{ height: shown.below }} /> : null}
    </MarkdownFrame>
  );
});
