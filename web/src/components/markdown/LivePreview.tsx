import { memo, startTransition, useDeferredValue, useEffect, useRef, useState } from "react";
import type { RootContent } from "hast";
import { MarkdownContent, MarkdownFrame } from "./MarkdownContent";
import { PreviewReceiver, type PreviewUpdate } from "./previewBlocks";
import { renderTree } from "./renderTree";
import "./markdown.css";

type Blocks = [key: string, nodes: RootContent[]][];

const PreviewBlock = memo(function PreviewBlock({ nodes }: { nodes: RootContent[] }) {
  return renderTree(nodes);
});

function startWorker(): Worker | null {
  if (typeof Worker === "undefined") return null;
  try {
    return new Worker(new URL("./markdown.worker.ts", import.meta.url), { type: "module" });
  } catch (error) {
    console.warn("The preview renders on the page: its worker did not start", error);
    return null;
  }
}

/**
 * The editor's preview of a note as it is typed. The text is parsed in a worker and only
 * the blocks that changed are drawn again, as an interruptible update, so a keystroke never
 * waits for the preview; the last preview stays on screen until the next one is ready.
 * Where no worker can run, the preview is drawn on the page a moment after the text.
 */
export function LivePreview({ content }: { content: string }) {
  const [blocks, setBlocks] = useState<Blocks | null>(null);
  const [failed, setFailed] = useState(() => typeof Worker === "undefined");
  const worker = useRef<Worker | null>(null);
  const sent = useRef(0);

  useEffect(() => {
    if (failed) return;
    const started = startWorker();
    if (!started) {
      // Outside the effect's own run: the fallback is drawn by the next render.
      void Promise.resolve().then(() => setFailed(true));
      return;
    }
    const receiver = new PreviewReceiver();
    started.onmessage = (event: MessageEvent<PreviewUpdate>) => {
      const next = receiver.apply(event.data);
      startTransition(() => setBlocks(next));
    };
    started.onerror = (event) => {
      console.warn("The preview renders on the page: its worker failed", event.message);
      setFailed(true);
    };
    worker.current = started;
    return () => {
      started.terminate();
      worker.current = null;
    };
  }, [failed]);

  useEffect(() => {
    worker.current?.postMessage({ id: ++sent.current, markdown: content });
  }, [content, failed]);

  const deferred = useDeferredValue(content);
  if (failed) return <MarkdownContent content={deferred} />;
  return (
    <MarkdownFrame>
      {blocks?.map(([key, nodes]) => <PreviewBlock key={key} nodes={nodes} />)}
    </MarkdownFrame>
  );
}
