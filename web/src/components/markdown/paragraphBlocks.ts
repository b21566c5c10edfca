import type { Element, ElementContent, Root, RootContent } from "hast";

// Elements a paragraph cannot hold in HTML: where a parser meets one, the paragraph ends.
const BLOCKS = new Set([
  "address",
  "article",
  "aside",
  "blockquote",
  "details",
  "dialog",
  "div",
  "dl",
  "fieldset",
  "figcaption",
  "figure",
  "footer",
  "form",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "header",
  "hgroup",
  "hr",
  "main",
  "menu",
  "nav",
  "ol",
  "p",
  "pre",
  "section",
  "table",
  "ul",
]);

const isBlock = (node: ElementContent) => node.type === "element" && BLOCKS.has(node.tagName);
const isBlank = (node: ElementContent) => node.type === "text" && !node.value.trim();

/** The paragraph's children as paragraphs of the inline runs, with its blocks between them. */
function splitParagraph(paragraph: Element): ElementContent[] {
  const out: ElementContent[] = [];
  let run: ElementContent[] = [];
  const flush = () => {
    if (run.some((node) => !isBlank(node))) out.push({ ...paragraph, children: run });
    run = [];
  };
  for (const child of paragraph.children) {
    if (isBlock(child)) {
      flush();
      out.push(child);
    } else run.push(child);
  }
  flush();
  return out;
}

function unnest(node: Root | Element) {
  const children: (RootContent | ElementContent)[] = [];
  for (const child of node.children) {
    if (child.type === "element") unnest(child);
    if (child.type === "element" && child.tagName === "p" && child.children.some(isBlock)) {
      children.push(...splitParagraph(child));
    } else children.push(child);
  }
  node.children = children as typeof node.children;
}

/**
 * Lifts tables, lists and other blocks out of the paragraphs around them. Markdown never
 * puts one there, but raw HTML can once the sanitizer has removed what held it (a table
 * inside <math>), and the page would then render a <table> inside a <p>.
 */
export function rehypeUnnestBlocks() {
  return (tree: Root) => unnest(tree);
}
