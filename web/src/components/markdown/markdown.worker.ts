// Parses and sanitizes note previews away from the page's thread, so typing never waits.
import { markdownTree } from "./markdownTree";
import { PreviewSender } from "./previewBlocks";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<{ id: number; markdown: string }>) => void) | null;
  postMessage(message: unknown): void;
};

const sender = new PreviewSender();
let latest: { id: number; markdown: string } | null = null;

// Only the newest text is rendered: texts that arrived while one was parsed are skipped.
function renderLatest() {
  if (latest === null) return;
  const { id, markdown } = latest;
  latest = null;
  scope.postMessage(sender.update(id, markdownTree(markdown)));
}

scope.onmessage = (event) => {
  const waiting = latest !== null;
  latest = event.data;
  if (!waiting) setTimeout(renderLatest, 0);
};
