import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import footnotesAndHeadings from "./fixtures/footnotes-and-headings.md?raw";
import styleElement from "./fixtures/style-element.md?raw";
import { bigNote } from "./fixtures/bigNote";
import { LivePreview } from "./LivePreview";
import { MarkdownContent } from "./MarkdownContent";
import { markdownTree } from "./markdownTree";
import { PreviewReceiver, PreviewSender, type PreviewUpdate } from "./previewBlocks";
import { PreviewRenderer, type PieceSizes, type PreviewPiece } from "./previewPieces";

const big = (paragraphs: number) =>
  Array.from({ length: paragraphs }, (_, i) => `## Part ${i}\n\nParagraph ${i} with *words*.`).join("\n\n");

const SMALL_PIECES: PieceSizes = { first: 100, rest: 200 };

/** Every message of one text, as the worker sends them: `batch` pieces at a time. */
function messages(renderer: PreviewRenderer, sender: PreviewSender, id: number, markdown: string, batch = 3) {
  const pieces = [...renderer.render(markdown)].filter((piece): piece is PreviewPiece => piece !== null);
  const out: PreviewUpdate[] = [];
  for (let from = 0; from < pieces.length; from += batch) {
    const last = from + batch >= pieces.length;
    out.push(sender.update(id, from, pieces.slice(from, from + batch), last ? pieces.length : undefined));
  }
  return out;
}

const strip = (value: unknown) =>
  JSON.stringify(value, (key, v: unknown) => (key === "position" ? undefined : v));

describe("preview pieces", () => {
  it("an edit in one place sends one piece again and the receiver rebuilds the whole tree", () => {
    const before = big(120);
    const after = before.replace("Paragraph 60 with", "Paragraph 60 now with");
    const renderer = new PreviewRenderer(SMALL_PIECES);
    const sender = new PreviewSender();
    const receiver = new PreviewReceiver();
    const first = messages(renderer, sender, 1, before);
    expect(first.flatMap((message) => message.pieces).every((piece) => piece.nodes !== undefined)).toBe(true);
    first.forEach((message) => receiver.apply(message));

    const second = messages(renderer, sender, 2, after);
    expect(second.flatMap((message) => message.pieces).filter((piece) => piece.nodes).length).toBe(1);
    let snapshot = receiver.apply(second[0]);
    for (const message of second.slice(1)) snapshot = receiver.apply(message);
    const rebuilt = snapshot.pieces.flatMap((piece) => snapshot.nodes.get(piece.key) ?? []);
    expect(strip(rebuilt)).toBe(strip(markdownTree(after).children));
  }, 30_000);

  it("a text given up part way leaves the page holding what it was sent", () => {
    const renderer = new PreviewRenderer(SMALL_PIECES);
    const sender = new PreviewSender();
    const receiver = new PreviewReceiver();
    messages(renderer, sender, 1, big(40)).forEach((message) => receiver.apply(message));
    // A text whose first pieces are sent before a newer text cancels it.
    const cancelled = [...renderer.render(big(40).replace("Paragraph 2 ", "Paragraph 2! "))];
    const firstPieces = cancelled.filter((piece): piece is PreviewPiece => piece !== null).slice(0, 3);
    receiver.apply(sender.update(2, 0, firstPieces));
    const newest = big(40).replace("Paragraph 30 with", "Paragraph 30 now with");
    const last = messages(renderer, sender, 3, newest)
      .map((message) => receiver.apply(message))
      .at(-1);
    const snapshot = last!;
    expect(snapshot.pieces.every((piece) => snapshot.nodes.has(piece.key))).toBe(true);
    expect(strip(snapshot.pieces.flatMap((piece) => snapshot.nodes.get(piece.key)!))).toBe(
      strip(markdownTree(newest).children),
    );
  });

  it("sends no position data", () => {
    const sent = messages(
      new PreviewRenderer(SMALL_PIECES),
      new PreviewSender(),
      1,
      big(20) + "\n\n- a\n- [b](https://example.org)",
    );
    expect(JSON.stringify(sent)).not.toContain('"position"');
  });

  it("keys repeated pieces apart", () => {
    const sent = messages(
      new PreviewRenderer({ first: 1, rest: 1 }),
      new PreviewSender(),
      1,
      "same\n\n".repeat(100),
    );
    const keys = sent.flatMap((message) => message.pieces.map((piece) => piece.key));
    expect(keys.length).toBeGreaterThan(50);
    expect(new Set(keys).size).toBe(keys.length);
  });
});

/** A stand-in worker that runs the real parse, but answers only when the test lets it. */
class HeldWorker {
  static last: HeldWorker | null = null;
  static sizes: PieceSizes = SMALL_PIECES;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  private readonly renderer = new PreviewRenderer(HeldWorker.sizes);
  private readonly sender = new PreviewSender();
  readonly inbox: { id: number; markdown: string }[] = [];
  constructor() {
    HeldWorker.last = this;
  }
  postMessage(message: { id: number; markdown: string }) {
    this.inbox.push(message);
  }
  answerLatest() {
    const message = this.inbox.splice(0).pop();
    if (!message) return;
    // Copied, as a worker's message is.
    for (const update of messages(this.renderer, this.sender, message.id, message.markdown))
      this.onmessage?.({ data: structuredClone(update) } as MessageEvent);
  }
  terminate() {}
}

describe("LivePreview", () => {
  beforeEach(() => vi.stubGlobal("Worker", HeldWorker));
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it("hands every text to the worker and keeps the last preview until the next is ready", async () => {
    const { rerender } = render(<LivePreview content={"# First"} />);
    expect(HeldWorker.last?.inbox.map((message) => message.markdown)).toEqual(["# First"]);
    await act(async () => HeldWorker.last?.answerLatest());
    expect(screen.getByRole("heading", { name: "First" })).toBeInTheDocument();

    rerender(<LivePreview content={"# First!"} />);
    rerender(<LivePreview content={"# First!!"} />);
    expect(screen.getByRole("heading", { name: "First" })).toBeInTheDocument();
    await act(async () => HeldWorker.last?.answerLatest());
    expect(screen.getByRole("heading", { name: "First!!" })).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "First" })).toBeNull();
  }, 30_000);

  it.each([
    ["the footnotes and headings fixture", footnotesAndHeadings, SMALL_PIECES],
    ["the style element fixture", styleElement, SMALL_PIECES],
    ["the benchmark's note, in small pieces", bigNote(12_000), SMALL_PIECES],
    ["the benchmark's note, in the worker's pieces", bigNote(30_000), undefined],
    ["a short note, in one piece", "# One\n\nTwo [^a].\n\n[^a]: Three.", undefined],
  ])(
    "draws %s, every piece drawn, as the note drawn whole",
    async (_, markdown, sizes) => {
      HeldWorker.sizes = sizes ?? { first: 3_000, rest: 5_000 };
      const live = render(<LivePreview content={markdown} />);
      await act(async () => HeldWorker.last?.answerLatest());
      // jsdom lays nothing out: every piece measures 0 px, so all of them are near the screen.
      await act(async () => new Promise((resolve) => setTimeout(resolve, 20)));
      const drawn = live.container.querySelector(".markdown-content")!.innerHTML;
      live.unmount();
      const whole = render(<MarkdownContent content={markdown} />);
      expect(drawn).toBe(whole.container.querySelector(".markdown-content")!.innerHTML);
      HeldWorker.sizes = SMALL_PIECES;
    },
    60_000,
  );
});
