import { describe, expect, it } from "vitest";
import {
  applyHighlight,
  applyInlineStyle,
  applyTextColor,
  changeBlock,
  insertCodeBlock,
  insertImage,
  insertLink,
  stripBlockMarker,
  type BlockStyle,
  type TextEdit,
} from "./transforms";

/** Text with the selection written as [ and ] (or a single | for a caret). */
function parse(marked: string): TextEdit {
  const caret = marked.indexOf("|");
  if (caret >= 0) return { text: marked.replace("|", ""), start: caret, end: caret };
  const start = marked.indexOf("[");
  const end = marked.indexOf("]") - 1;
  return { text: marked.replace("[", "").replace("]", ""), start, end };
}

function show(edit: TextEdit): string {
  const { text, start, end } = edit;
  if (start === end) return `${text.slice(0, start)}|${text.slice(start)}`;
  return `${text.slice(0, start)}[${text.slice(start, end)}]${text.slice(end)}`;
}

describe("stripBlockMarker", () => {
  it.each([
    ["## Title", "Title"],
    ["   - item", "item"],
    ["    - item", "    - item"],
    ["  12. step", "step"],
    ["> quoted", "quoted"],
    ["# - 1. > all", "all"],
    ["#hashtag", "#hashtag"],
  ])("%j -> %j", (line, expected) => expect(stripBlockMarker(line)).toBe(expected));
});

describe("changeBlock", () => {
  it.each<[BlockStyle, string, string]>([
    ["heading2", "[# One\n- Two\n]\nrest", "[## One\n## Two\n]\nrest"],
    ["heading1", "x\n  ### dee|p\ny", "x\n[# deep]\ny"],
    ["numbers", "[a\n\nb]", "[1. a\n\n2. b]"],
    ["numbers", "[- a\n3. b\n> c]", "[1. a\n2. b\n3. c]"],
    ["bullets", "[  one\n   \n* two]", "[- one\n   \n- two]"],
    ["quote", "[> already\nnew\n  ]", "[> already\n> new\n]"],
    ["paragraph", "[## Head\n   > q]", "[Head\nq]"],
    ["heading3", "|\nfirst line", "|\nfirst line"],
  ])("%s on %j", (style, before, after) => {
    expect(show(changeBlock(parse(before), style))).toBe(after);
  });

  it("covers the line after a selection that ends at a line start", () => {
    expect(show(changeBlock(parse("[a\n]b\nc"), "bullets"))).toBe("[- a\n- b]\nc");
  });
});

describe("wraps", () => {
  it.each([
    ["bold on caret", (e: TextEdit) => applyInlineStyle(e, "bold"), "x|y", "x**[bold text]**y"],
    ["italic on word", (e: TextEdit) => applyInlineStyle(e, "italic"), "a [word] b", "a *[word]* b"],
    ["underline", (e: TextEdit) => applyInlineStyle(e, "underline"), "|", "<u>[underlined text]</u>"],
    ["strike", (e: TextEdit) => applyInlineStyle(e, "strikethrough"), "|", "~~[strikethrough]~~"],
    ["inline code", (e: TextEdit) => applyInlineStyle(e, "code"), "|", "`[code]`"],
    [
      "red text",
      (e: TextEdit) => applyTextColor(e, "#ef4444"),
      "[hot]",
      '<span style="color: #ef4444">[hot]</span>',
    ],
    [
      "highlight",
      (e: TextEdit) => applyHighlight(e, "#fef08a"),
      "|",
      '<mark style="background-color: #fef08a">[highlight]</mark>',
    ],
    ["link", (e: TextEdit) => insertLink(e, "https://x.test"), "|", "[[link text]](https://x.test)"],
    ["image without alt", (e: TextEdit) => insertImage(e, "p.png", ""), "a[b]c", "a![image](p.png)|c"],
    ["image with alt", (e: TextEdit) => insertImage(e, "p.png", "cat"), "|", "![cat](p.png)|"],
    ["code block", (e: TextEdit) => insertCodeBlock(e, " ts "), "x[let a]y", "x\n\n```ts\n[let a]\n```\n\ny"],
    [
      "code block, no language",
      (e: TextEdit) => insertCodeBlock(e, null),
      "|",
      "\n\n```\n[code snippet]\n```\n\n",
    ],
  ])("%s", (_name, apply, before, after) => {
    expect(show(apply(parse(before)))).toBe(after);
  });
});
