import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { MarkdownContent } from "./MarkdownContent";
import { limitMarkdownNesting, MARKDOWN_NESTING_LIMIT, TREE_DEPTH_LIMIT } from "./nesting";
import { PreviewReceiver, PreviewSender } from "./previewBlocks";
import { PreviewRenderer } from "./previewPieces";
import { renderTree } from "./renderTree";

afterEach(cleanup);

const LEVELS = 10_000;

// Each nests far deeper than any step of the renderer could walk level by level.
const DEEP: [name: string, markdown: string][] = [
  ["raw HTML lists", `${"<ul><li>".repeat(LEVELS)}deep${"</li></ul>".repeat(LEVELS)}\n\nThe words after.`],
  ["raw HTML divs, never closed", `${"<div>".repeat(LEVELS)}deep\n\nThe words after.`],
  ["quotes", `${">".repeat(LEVELS)} deep\n\nThe words after.`],
  ["spaced quotes", `${"> ".repeat(LEVELS)}deep\n\nThe words after.`],
  ["lists", `${"- ".repeat(LEVELS)}deep\n\nThe words after.`],
  ["numbered lists", `${"1. ".repeat(LEVELS)}deep\n\nThe words after.`],
];

function depthOf(root: Element): number {
  let deepest = 0;
  const stack: [Element, number][] = [[root, 0]];
  while (stack.length > 0) {
    const [element, depth] = stack.pop()!;
    deepest = Math.max(deepest, depth);
    for (const child of element.children) stack.push([child, depth + 1]);
  }
  return deepest;
}

describe("deeply nested notes", () => {
  it.each(DEEP)(
    "%s render on the page, flattened or as text, with the words after them",
    (_name, markdown) => {
      const { container } = render(<MarkdownContent content={markdown} />);
      expect(container.textContent).toContain("deep");
      expect(container.textContent).toContain("The words after.");
      expect(depthOf(container)).toBeLessThanOrEqual(TREE_DEPTH_LIMIT + 4);
    },
    60_000,
  );

  it.each(DEEP)(
    "%s go through the preview worker's steps and are drawn",
    (_name, markdown) => {
      const pieces = [...new PreviewRenderer().render(markdown)].filter((piece) => piece !== null);
      const update = new PreviewSender().update(1, 0, pieces, pieces.length);
      // What the worker posts is copied across threads: it must survive a structured clone.
      const received = new PreviewReceiver().apply(structuredClone(update));
      const { container } = render(
        renderTree(received.pieces.flatMap((piece) => received.nodes.get(piece.key) ?? [])),
      );
      expect(container.textContent).toContain("deep");
      expect(container.textContent).toContain("The words after.");
    },
    60_000,
  );

  it("keeps quotes and lists up to the limit as they are", () => {
    const { container } = render(
      <MarkdownContent content={`${"> ".repeat(MARKDOWN_NESTING_LIMIT)}inside\n\n${"- ".repeat(40)}item`} />,
    );
    const innermost = [...container.querySelectorAll("blockquote")].at(-1)!;
    expect(container.querySelectorAll("blockquote")).toHaveLength(MARKDOWN_NESTING_LIMIT);
    expect(innermost.textContent?.trim()).toBe("inside");
    expect(container.querySelectorAll("ul")).toHaveLength(40);
  });

  it.each([
    ["a short line", "> > quoted", "> > quoted"],
    [
      "a line past the limit",
      `${"> ".repeat(MARKDOWN_NESTING_LIMIT)}> deeper`,
      `${"> ".repeat(MARKDOWN_NESTING_LIMIT)}\\> deeper`,
    ],
    [
      "a numbered marker past it",
      `${"- ".repeat(MARKDOWN_NESTING_LIMIT)}12. x`,
      `${"- ".repeat(MARKDOWN_NESTING_LIMIT)}12\\. x`,
    ],
    ["a rule of many stars", "* ".repeat(20), "* ".repeat(20)],
    [
      "only the long line",
      `a\n${">".repeat(MARKDOWN_NESTING_LIMIT + 1)}\nb`,
      `a\n${">".repeat(MARKDOWN_NESTING_LIMIT)}\\>\nb`,
    ],
  ])("escapes only the first container marker past the limit: %s", (_name, markdown, expected) => {
    expect(limitMarkdownNesting(markdown)).toBe(expected);
  });
});
