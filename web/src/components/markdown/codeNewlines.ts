import type { Root } from "hast";
import { visit } from "unist-util-visit";

/**
 * The raw-HTML pass re-parses the tree as HTML, and an HTML parser drops one line break right
 * after a `<pre>` start tag. A fenced block whose text begins with blank lines would lose the
 * first of them, so each such block's text gets one extra break first. Runs before that pass;
 * a `<pre>` written as raw HTML is still raw text then, and keeps the HTML reading.
 */
export function rehypeKeepCodeLeadingBreaks() {
  return (tree: Root) => {
    visit(tree, "element", (element) => {
      if (element.tagName !== "pre") return;
      const code = element.children[0];
      if (code?.type !== "element" || code.tagName !== "code") return;
      const text = code.children[0];
      if (text?.type === "text" && text.value.startsWith("\n")) text.value = `\n${text.value}`;
    });
  };
}
