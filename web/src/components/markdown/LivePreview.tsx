import { startTransition, useDeferredValue, useEffect, useLayoutEffect, useRef, useState } from "react";
import { MarkdownContent } from "./MarkdownContent";
import { PreviewReceiver, type PreviewSnapshot, type PreviewUpdate } from "./previewBlocks";
import { WindowedPreview } from "./WindowedPreview";
import "./markdown.css";

// A worker started ahead of the first preview (see preparePreview), for it to take over.
let warmWorker: Worker | null = null;

export function warmPreviewWorker() {
  if (typeof Worker === "undefined" || warmWorker) return;
  warmWorker = startWorker();
}

function takeWorker(): Worker | null {
  const warm = warmWorker;
  warmWorker = null;
  return warm ?? startWorker();
}

function startWorker(): Worker | null {
  if (typeof Worker === "undefined") return null;
  try {
    return new Worker(new URL("./markdown.worker.ts", import.meta.url), { type: "module" });
  } catch (error) {
    console.warn("The preview renders on the page: its worker did not start", error);
    return null;
  }
}

/** The preview drawn on the page, a moment after the text, where no worker runs. */
function PagePreview({ content }: { content: string }) {
  const deferred = useDeferredValue(content);
  return <MarkdownContent content={deferred} />;
}

/**
 * The editor's preview of a note as it is typed. The text is parsed in a worker a piece at a
 * time, first screen first, and a newer text cancels an older parse; only pieces that changed
 * are sent and drawn again, as an interruptible update, so a keystroke never waits for the
 * preview, and only pieces near the screen are in the page. The last preview stays on screen
 * until the next one is ready. Where no worker can run, the preview is drawn on the page.
 */
export function LivePreview({ content }: { content: string }) {
  const [snapshot, setSnapshot] = useState<PreviewSnapshot | null>(null);
  const [failed, setFailed] = useState(() => typeof Worker === "undefined");
  const worker = useRef<Worker | null>(null);
  const sent = useRef(0);

  // Layout effects: the worker gets the text before the page lays out the switch to Split
  // (for a long note, the text field wrapped again at its new width: a few hundred
  // milliseconds), so it parses the first screen meanwhile.
  useLayoutEffect(() => {
    if (failed) return;
    const started = takeWorker();
    if (!started) {
      // Outside the effect's own run: the fallback is drawn by the next render.
      void Promise.resolve().then(() => setFailed(true));
      return;
    }
    const receiver = new PreviewReceiver();
    started.onmessage = (event: MessageEvent<PreviewUpdate>) => {
      const next = receiver.apply(event.data);
      startTransition(() => setSnapshot(next));
    };
    started.onerror = (event) => {
      console.warn("The preview renders on the page: its worker failed", event.message);
      setFailed(true);
    };
    worker.current = started;
    return () => {
      started.terminate();
      worker.current = null;
      // The next preview (another note, or this one after Edit) finds a worker ready.
      warmPreviewWorker();
    };
  }, [failed]);

  useLayoutEffect(() => {
    worker.current?.postMessage({ id: ++sent.current, markdown: content });
  }, [content, failed]);

  // Drawn up to the newest text: a mark on the page's timeline, for measuring.
  useEffect(() => {
    if (snapshot?.complete === sent.current) performance.mark("plumea:preview-current");
  }, [snapshot]);

  if (failed) return <PagePreview content={content} />;
  return <WindowedPreview snapshot={snapshot} noteLength={content.length} />;
}
