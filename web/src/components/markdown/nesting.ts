import type { Element, ElementContent, Root, Text } from "hast";
import rehypeRaw from "rehype-raw";
import type { VFile } from "vfile";

// No note needs more: a hundred quotes or lists inside each other is already unreadable.
// Beyond these the parser, the tree walks and the page's renderer all recurse once per level,
// and thousands of levels would overflow the stack somewhere on the way.
export const MARKDOWN_NESTING_LIMIT = 100;
export const TREE_DEPTH_LIMIT = 256;

const isSpace = (char: string) => char === " " || char === "\t";

/**
 * Where a line's run of container markers (quote `>`, list `-`, `*`, `+`, `1.`, `1)`) passes
 * the limit: the index to escape, or -1. `from` is the line's first index.
 */
function markerPastLimit(text: string, from: number, end: number): number {
  let at = from;
  let count = 0;
  while (at < end) {
    while (at < end && isSpace(text[at])) at++;
    const marker = at;
    if (text[at] === ">") at++;
    else if ("-*+".includes(text[at]) && isSpace(text[at + 1] ?? "")) at++;
    else {
      let digits = at;
      while (digits < end && digits - at < 9 && text[digits] >= "0" && text[digits] <= "9") digits++;
      if (digits === at || !".)".includes(text[digits]) || !isSpace(text[digits + 1] ?? "")) return -1;
      at = digits + 1;
      if (count === MARKDOWN_NESTING_LIMIT) return digits;
      count++;
      continue;
    }
    if (count === MARKDOWN_NESTING_LIMIT) return marker;
    count++;
  }
  return -1;
}

/**
 * The Markdown with every line's containers past the limit made plain text: the first marker
 * too many is escaped, so the rest of the line reads as words in the deepest container kept.
 */
export function limitMarkdownNesting(markdown: string): string {
  let out = "";
  let copied = 0;
  let start = 0;
  while (start <= markdown.length) {
    let end = markdown.indexOf("\n", start);
    if (end === -1) end = markdown.length;
    const escape = end - start > MARKDOWN_NESTING_LIMIT ? markerPastLimit(markdown, start, end) : -1;
    if (escape !== -1) {
      out += `${markdown.slice(copied, escape)}\\`;
      copied = escape;
    }
    start = end + 1;
  }
  return copied === 0 ? markdown : out + markdown.slice(copied);
}

/** The text a subtree holds, walked without recursion. */
function textOf(node: ElementContent): string {
  let text = "";
  const stack: ElementContent[] = [node];
  while (stack.length > 0) {
    const next = stack.pop()!;
    if (next.type === "text") text += next.value;
    else if (next.type === "element")
      for (let i = next.children.length - 1; i >= 0; i--) stack.push(next.children[i]);
  }
  return text;
}

/**
 * Cuts the tree at the depth limit: an element there keeps its text as one plain text child,
 * so what is nested deeper still reads, flattened, and every later walk stays shallow.
 */
export function rehypeLimitDepth() {
  return (tree: Root) => {
    const stack: [Root | Element, number][] = [[tree, 0]];
    while (stack.length > 0) {
      const [node, depth] = stack.pop()!;
      for (const child of node.children) {
        if (child.type !== "element") continue;
        if (depth + 1 < TREE_DEPTH_LIMIT) stack.push([child, depth + 1]);
        else if (child.children.length > 0) {
          const flat: Text = { type: "text", value: textOf(child) };
          child.children = flat.value === "" ? [] : [flat];
        }
      }
    }
  };
}

/** The raw HTML of a tree as the text it was typed as. */
function rawAsText(tree: Root): Root {
  const stack: (Root | Element)[] = [tree];
  while (stack.length > 0) {
    const node = stack.pop()!;
    node.children = node.children.map((child) =>
      child.type === "raw" ? { type: "text", value: child.value } : child,
    ) as typeof node.children;
    for (const child of node.children) if (child.type === "element") stack.push(child);
  }
  return tree;
}

/**
 * Raw HTML parsed into elements, or, where it nests too deep for the parser's walk to finish,
 * shown as the text it was typed as.
 */
export function rehypeRawOrText() {
  const parse = rehypeRaw() as unknown as (tree: Root, file: VFile) => Root;
  return (tree: Root, file: VFile) => {
    try {
      return parse(tree, file);
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      return rawAsText(tree);
    }
  };
}
