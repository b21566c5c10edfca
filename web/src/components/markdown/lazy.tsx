import { lazy, Suspense, useState } from "react";
import clsx from "clsx";
import { DrawingBoundary } from "./DrawingBoundary";

// The Markdown stack (parser, sanitizer, highlighter) is most of the page's weight and no
// first screen needs it, so it loads the first time a preview or a reply is drawn.
const LazyMarkdownContent = lazy(() =>
  import("./MarkdownContent").then((module) => ({ default: module.MarkdownContent })),
);
type LivePreviewModule = typeof import("./LivePreview");
let loadedLivePreview: LivePreviewModule["LivePreview"] | null = null;

function loadLivePreview(): Promise<LivePreviewModule> {
  return import("./LivePreview").then((module) => {
    loadedLivePreview = module.LivePreview;
    return module;
  });
}

const LazyLivePreview = lazy(() => loadLivePreview().then((module) => ({ default: module.LivePreview })));

/**
 * Loads the preview and starts its worker while nothing else is going on, so that switching an
 * open note to Split or Preview finds both ready instead of loading them on the click.
 */
export function preparePreview(): () => void {
  // Without workers the preview is drawn on the page: there is nothing to start ahead.
  if (typeof Worker === "undefined") return () => undefined;
  const load = () =>
    void loadLivePreview()
      .then((module) => module.warmPreviewWorker())
      .catch((error: unknown) => console.warn("The preview could not be loaded ahead", error));
  if (typeof requestIdleCallback === "function") {
    const request = requestIdleCallback(load, { timeout: 2_000 });
    return () => cancelIdleCallback(request);
  }
  const timer = setTimeout(load, 500);
  return () => clearTimeout(timer);
}

// The stand-in shows the text's start only: laying out a whole long note as one block of
// plain text holds the page for seconds (a 1 MB note: over 4 s), for a box shown a moment.
export const PLAIN_TEXT_CHARACTERS = 10_000;

/** Stands in the rendered box's place, with the plain text, until the renderer has loaded. */
function PlainText({ content, className }: { content: string; className?: string }) {
  const start =
    content.length > PLAIN_TEXT_CHARACTERS ? `${content.slice(0, PLAIN_TEXT_CHARACTERS)}…` : content;
  return (
    <div className={clsx("markdown-content whitespace-pre-wrap", className)} aria-busy="true">
      {start}
    </div>
  );
}

/** The page's one Markdown renderer: note previews and the assistant's replies. */
export function MarkdownContent(props: { content: string; className?: string; subject?: string }) {
  const { subject = "This text", ...shown } = props;
  return (
    <DrawingBoundary subject={subject} content={props.content}>
      <Suspense fallback={<PlainText {...shown} />}>
        <LazyMarkdownContent {...shown} />
      </Suspense>
    </DrawingBoundary>
  );
}

/**
 * The editor's preview of a note as it is typed. Once its code has come it is drawn at once: a
 * boundary that suspends, even for a moment, holds back what it then reveals for React's
 * fallback throttle (300 ms), and the preview's text would reach its worker only after that.
 * Which of the two it is stays fixed for the box's life, so the preview is never made again.
 */
export function LivePreview(props: { content: string }) {
  const [Loaded] = useState(() => loadedLivePreview);
  return (
    <DrawingBoundary subject="This preview" content={props.content}>
      {Loaded ? (
        <Loaded {...props} />
      ) : (
        <Suspense fallback={<PlainText {...props} />}>
          <LazyLivePreview {...props} />
        </Suspense>
      )}
    </DrawingBoundary>
  );
}
