import { describe, expect, it } from "vitest";
import { scanMarkdown } from "./blockScanner";

const AFTER = "\n\n# After\n";

/** Whether the scan lets a piece start at the heading after `text`. */
const cutsBeforeAfter = (text: string) => {
  const markdown = text + AFTER;
  return scanMarkdown(markdown).cuts.includes(markdown.indexOf("# After"));
};

describe("the block scanner", () => {
  it.each([
    // Nothing is open: the text that follows may be a piece of its own.
    ["a tag written in a list's fenced code", "- item\n\n  ```js\n  // Prints '<Buffer ef bf>'.\n  ```", true],
    ["a tag written in a list's tilde fence", "1. item\n   ~~~\n   <div>\n   ~~~", true],
    ["a type in a list item", "* Returns: {Array<string>|Iterator<number>}", true],
    ["an unknown element opened in a paragraph", "A lone <T> and <type>", true],
    ["an unknown element opened in a quote", "> Quoted <Buffer> text.", true],
    ["an unknown element opened in a table cell", "| a |\n|---|\n| <number> |", true],
    ["an escaped less-than", "allow \\<code> in headers", true],
    ["a div opened in a table's cells", "| <div> a |\n|---|\n| <section> b |", true],
    ["a tag in a code span", "use `<div>` here", true],
    // Something stays open and wraps what follows: no cut.
    ["a div left open in a paragraph", "words <div>opened", false],
    ["a formatting element left open", "Text <em>open", false],
    ["a lone unknown tag at the top", "<string>", false],
    ["a div HTML block left open", "<div>\n\ninside", false],
    ["a tag after an escaped backslash", "\\\\<em>open", false],
    ["a tag in a list's text, outside its fence", "- item <div>\n\n  ```\n  code\n  ```", false],
    ["a div opened in a heading right after a table", "| a |\n|---|\n| b |\n# Head <div>", false],
    ["an em whose end tag stands in a table's cell", "Text <em>open\n\n| a |\n|---|\n| </em> b |", false],
    ["an em whose end tag stands in a footnote", "Text <em>open\n\n[^a]: Note\n</em> lazy", false],
    ["a div opened in a footnote", "Call[^a].\n\n[^a]: Note <div>\n\n    <section> more", true],
    ["a tag in backticks in an HTML block", "</details>\nText with `<div>` in it", false],
    ["a tag after a backslash in an HTML block", "<div></div>\n\\<section> open", false],
  ])("after %s, cuts: %s", (_name, text, cuts) => {
    expect(cutsBeforeAfter(text)).toBe(cuts);
    expect(scanMarkdown(text + AFTER).closed).toBe(cuts);
  });

  it.each([
    ["after a blank line", "Words.\n\n[ref]: https://example.org", ["REF"]],
    ["carrying a paragraph on", "Words go\n[ref]: https://example.org", []],
    ["carrying a list item's text on", "- item\n[ref]: https://example.org", []],
    ["after a heading", "# Title\n[ref]: https://example.org", ["REF"]],
    ["after another definition with a title", "[a]: https://a.example\n  'A'\n[b]: https://b.example", ["A", "B"]],
    ["after a fence", "```\ncode\n```\n[ref]: https://example.org", ["REF"]],
  ])("a definition %s is one: %j", (_name, text, labels) => {
    expect(scanMarkdown(text).definitions.map((definition) => definition.label)).toEqual(labels);
  });
});
