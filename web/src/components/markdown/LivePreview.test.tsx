import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LivePreview } from "./LivePreview";
import { markdownTree } from "./markdownTree";
import { PreviewReceiver, PreviewSender, previewBlocks } from "./previewBlocks";

const big = (paragraphs: number) =>
  Array.from({ length: paragraphs }, (_, i) => `## Part ${i}\n\nParagraph ${i} with *words*.`).join("\n\n");

describe("preview blocks", () => {
  it("an edit in one place changes one block and the receiver rebuilds the whole tree", () => {
    const before = big(120);
    const after = before.replace("Paragraph 60 with", "Paragraph 60 now with");
    const sender = new PreviewSender();
    const receiver = new PreviewReceiver();
    const first = sender.update(1, markdownTree(before));
    expect(first.fresh).toHaveLength(first.order.length);
    receiver.apply(first);

    const second = sender.update(2, markdownTree(after));
    expect(second.fresh.length).toBe(1);
    const rebuilt = receiver.apply(second).flatMap(([, nodes]) => nodes);
    const strip = (value: unknown) => JSON.stringify(value, (key, v: unknown) => (key === "position" ? undefined : v));
    expect(strip(rebuilt)).toBe(strip(markdownTree(after).children));
  }, 30_000);

  it("sends no position data", () => {
    const update = new PreviewSender().update(1, markdownTree(big(20) + "\n\n- a\n- [b](https://example.org)"));
    expect(JSON.stringify(update)).not.toContain('"position"');
  });

  it("keys repeated blocks apart", () => {
    const keys = previewBlocks(markdownTree("same\n\n".repeat(100))).map(([key]) => key);
    expect(new Set(keys).size).toBe(keys.length);
  });
});

/** A stand-in worker that runs the real parse, but answers only when the test lets it. */
class HeldWorker {
  static last: HeldWorker | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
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
    const update = this.sender.update(message.id, markdownTree(message.markdown));
    this.onmessage?.({ data: update } as MessageEvent);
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
});
