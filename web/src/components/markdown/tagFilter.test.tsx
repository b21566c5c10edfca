import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { MarkdownContent } from "./MarkdownContent";

afterEach(cleanup);

const preview = (markdown: string) => render(<MarkdownContent content={markdown} />).container;

// A tag name written in prose, as people do when they write about HTML.
const PROSE_TAGS = [
  "template",
  "title",
  "style",
  "script",
  "iframe",
  "plaintext",
  "xmp",
  "textarea",
  "noembed",
  "noframes",
];

describe("tags GitHub's tag filter shows as text", () => {
  it.each(PROSE_TAGS)("<%s> in prose shows as typed and hides none of the note", (tag) => {
    const container = preview(`A <${tag}> holds inert markup, *still formatted*.\n\nThe next paragraph.`);
    const paragraphs = [...container.querySelectorAll("p")].map((p) => p.textContent);
    expect(paragraphs).toEqual([`A <${tag}> holds inert markup, still formatted.`, "The next paragraph."]);
    expect(container.querySelector("em")).toHaveTextContent("still formatted");
    expect(container.getElementsByTagName(tag)).toHaveLength(0);
  });

  it("filters the tags in any letter case and leaves the allowed ones as elements", () => {
    const container = preview(
      "<strong> <title> <style> <em>\n\n<blockquote>\n  <xmp> is disallowed.  <XMP> is also disallowed.\n</blockquote>",
    );
    expect(container.querySelector("strong")).toHaveTextContent("<title> <style>");
    expect(container.querySelector("strong em")).not.toBeNull();
    expect(container.querySelector("blockquote")).toHaveTextContent(
      "<xmp> is disallowed. <XMP> is also disallowed.",
    );
    for (const tag of ["title", "style", "xmp"]) expect(container.getElementsByTagName(tag)).toHaveLength(0);
  });

  it("shows a filtered element whole as text, and the sanitizer still removes the rest", () => {
    const container = preview(
      'Before <script>alert(1)</script> after <img src=x onerror="alert(2)"> and <b onclick="x()">bold</b>.',
    );
    expect(container.querySelector("p")).toHaveTextContent(
      "Before <script>alert(1)</script> after and bold.",
    );
    expect(container.querySelector("script")).toBeNull();
    expect(container.querySelector("img")).not.toHaveAttribute("onerror");
    expect(container.querySelector("b")).not.toHaveAttribute("onclick");
  });

  it("leaves tags that only begin with a filtered name alone", () => {
    const container = preview("<titles>kept</titles> and <scripts>too</scripts> and `<script>` in code");
    expect(container.querySelector("code")).toHaveTextContent("<script>");
    expect(container.textContent).toBe("kept and too and <script> in code");
  });
});
