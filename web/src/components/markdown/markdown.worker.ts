// Parses and sanitizes note previews away from the page's thread, so typing never waits.
import { PreviewSender } from "./previewBlocks";
import { PreviewRenderer, type PreviewPiece } from "./previewPieces";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<{ id: number; markdown: string }>) => void) | null;
  postMessage(message: unknown): void;
};

// How long the worker parses before it sends what it has and looks for a newer text.
const SLICE_MS = 40;

const renderer = new PreviewRenderer();

// A worker is started before it is needed: parsing a small note once readies the parser's
// code, so the first real piece does not pay for that.
for (const piece of new PreviewRenderer().render("# Ready\n\nSome *words*, [a link](#ready) and a note[^1].\n\n[^1]: Here.")) void piece;
const sender = new PreviewSender();
let latest: { id: number; markdown: string } | null = null;
let running = false;

/** Lets the messages that arrived meanwhile in: a newer text cancels the one being parsed. */
const pause = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Renders one text piece by piece; false when a newer text came first. */
async function renderText(id: number, markdown: string): Promise<boolean> {
  let batch: PreviewPiece[] = [];
  let from = 0;
  let count = 0;
  let sliceStart = performance.now();
  const send = () => {
    if (batch.length > 0) scope.postMessage(sender.update(id, from, batch));
    from = count;
    batch = [];
  };
  for (const piece of renderer.render(markdown)) {
    if (piece) {
      batch.push(piece);
      count++;
    }
    // The first screen goes out as soon as it is ready; the rest in slices.
    if ((piece && count === 1) || performance.now() - sliceStart > SLICE_MS) {
      send();
      await pause();
      if (latest !== null) return false;
      sliceStart = performance.now();
    }
  }
  scope.postMessage(sender.update(id, from, batch, count));
  return true;
}

async function renderLatest() {
  running = true;
  try {
    while (latest !== null) {
      const { id, markdown } = latest;
      latest = null;
      await renderText(id, markdown);
    }
  } finally {
    running = false;
  }
}

scope.onmessage = (event) => {
  latest = event.data;
  if (!running) void renderLatest();
};
