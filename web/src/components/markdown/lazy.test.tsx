import { render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { LivePreview, MarkdownContent, PLAIN_TEXT_CHARACTERS } from "./lazy";

// Before the renderer's code has come, its box holds the plain text: a long note's start only,
// as laying out all of it would hold the page far longer than the box is shown.
describe("the stand-in while the renderer loads", () => {
  const long = "A line of a long note.\n".repeat(5_000);
  it.each([
    ["the preview", LivePreview],
    ["a rendered text", MarkdownContent],
  ])("of %s shows a long text's start and a short text whole", (_name, Box) => {
    const first = render(<Box content={long} />);
    const standIn = first.container.querySelector("[aria-busy='true']");
    expect(standIn?.textContent).toBe(`${long.slice(0, PLAIN_TEXT_CHARACTERS)}…`);
    first.unmount();
    const short = render(<Box content="# A short note" />);
    expect(short.container.querySelector("[aria-busy='true']")?.textContent).toBe("# A short note");
  });
});

// A boundary that suspends holds back what it then reveals for React's fallback throttle
// (300 ms), so a preview whose code was loaded ahead must not suspend at all.
describe("a preview whose code was loaded ahead", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("is drawn at once, without the stand-in", async () => {
    vi.resetModules();
    vi.stubGlobal(
      "Worker",
      class {
        onmessage = null;
        onerror = null;
        postMessage() {}
        terminate() {}
      },
    );
    vi.useFakeTimers();
    const fresh = await import("./lazy");
    fresh.preparePreview();
    await vi.advanceTimersByTimeAsync(1_000);
    await vi.dynamicImportSettled();
    vi.useRealTimers();

    const view = render(<fresh.LivePreview content={"# A heading\n\nSome text."} />);
    expect(view.container.querySelector("[aria-busy='true']")).toBeNull();
  });
});
