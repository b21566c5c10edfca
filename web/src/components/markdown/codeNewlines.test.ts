import type { Element, Root } from "hast";
import { describe, expect, it } from "vitest";
import { markdownTree } from "./markdownTree";

/** The text of the first `<pre><code>` (or bare `<pre>`) of a note's preview tree. */
function codeText(markdown: string): string {
  const pre = (markdownTree(markdown) as Root).children.find(
    (node): node is Element => node.type === "element" && node.tagName === "pre",
  );
  const code = pre?.children.find((node): node is Element => node.type === "element") ?? pre;
  return (code?.children ?? []).map((node) => (node.type === "text" ? node.value : "")).join("");
}

describe("fenced code in the preview", () => {
  it.each([
    ["blank lines opening a fence, one of them holding spaces", "```\n\n  \n```\n", "\n  \n"],
    ["blank lines before the code", "```\n\n\nfoo\n```\n", "\n\nfoo\n"],
    ["a blank line before code with a language", "```js\n\nlet a;\n```\n", "\nlet a;\n"],
    ["code that starts at once", "```\nfoo\n\n```\n", "foo\n\n"],
    ["an indented block", "    foo\n\n    bar\n", "foo\n\nbar\n"],
    ["a <pre> written as HTML, read as HTML reads it", "<pre>\n\nx</pre>\n", "\nx"],
  ])("keeps %s", (_name, markdown, expected) => {
    expect(codeText(markdown)).toBe(expected);
  });
});
