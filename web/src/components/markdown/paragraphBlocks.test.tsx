import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { MarkdownContent } from "./MarkdownContent";

afterEach(cleanup);

describe("blocks inside paragraphs", () => {
  it.each([
    ["a table left by removed <math>", "<math><mtext><table><tr><td>cell</td></tr></table></mtext></math>"],
    [
      "a table after text in the same paragraph",
      "before <math><mtext><table><tr><td>cell</td></tr></table></mtext></math> after",
    ],
  ])("%s is lifted out of its paragraph", (_, markdown) => {
    const { container } = render(<MarkdownContent content={markdown} />);
    expect(container.querySelector("table")).not.toBeNull();
    expect(container.querySelector("p table, p div, p p")).toBeNull();
    expect(container.textContent).toContain("cell");
  });

  it("keeps the text around the block in paragraphs of its own", () => {
    const { container } = render(
      <MarkdownContent
        content={"before <math><mtext><table><tr><td>cell</td></tr></table></mtext></math> after"}
      />,
    );
    const paragraphs = [...container.querySelectorAll("p")].map((p) => p.textContent?.trim());
    expect(paragraphs).toEqual(["before", "after"]);
  });

  it("leaves ordinary paragraphs alone", () => {
    const { container } = render(<MarkdownContent content={"one *two*\n\nthree"} />);
    expect([...container.querySelectorAll("p")].map((p) => p.innerHTML)).toEqual([
      "one <em>two</em>",
      "three",
    ]);
  });
});
