import type { Nodes, Root } from "mdast";
import remarkGfm from "remark-gfm";
import remarkParse from "remark-parse";
import { unified } from "unified";

/** Only the start of a note is read: a card shows a line of it, and a long note parses slowly. */
export const PLAIN_TEXT_SOURCE_LIMIT = 4_000;

const parser = unified().use(remarkParse).use(remarkGfm);

// Blocks whose text is joined to the next one's by a space.
const BLOCKS = new Set([
  "paragraph",
  "heading",
  "blockquote",
  "listItem",
  "tableCell",
  "code",
  "footnoteDefinition",
]);

function collect(node: Nodes, parts: string[]) {
  switch (node.type) {
    case "text":
    case "inlineCode":
    case "code":
      parts.push(node.value);
      break;
    case "image":
    case "imageReference":
      if (node.alt) parts.push(node.alt);
      break;
    case "html":
    case "definition":
      return;
    case "break":
      parts.push(" ");
      break;
    default:
      if ("children" in node) for (const child of node.children) collect(child as Nodes, parts);
  }
  if (BLOCKS.has(node.type)) parts.push(" ");
}

/**
 * The words of a note's Markdown as a reader sees them: text, inline code, link text and
 * picture descriptions; markers and HTML left out, blocks joined by a space.
 */
export function plainTextOf(markdown: string): string {
  const tree = parser.parse(markdown.slice(0, PLAIN_TEXT_SOURCE_LIMIT)) as Root;
  const parts: string[] = [];
  collect(tree, parts);
  return parts.join("").replace(/\s+/g, " ").trim();
}
