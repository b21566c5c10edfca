import type { Element, Root } from "hast";

// The raw HTML tags GitHub Flavored Markdown never lets through as elements (and template,
// which hides the rest of a note just as well): they would swallow the words after them.
const FILTERED =
  /<(\/?(?:title|textarea|style|xmp|iframe|noembed|noframes|script|plaintext|template)(?=[\t\n\f\r />]|$))/gi;

/** Turns the filtered tags of raw HTML into text, so they show as typed and end nothing. */
export function rehypeTagFilter() {
  return (tree: Root) => {
    const stack: (Root | Element)[] = [tree];
    while (stack.length > 0) {
      const node = stack.pop()!;
      for (const child of node.children) {
        if (child.type === "raw") child.value = child.value.replace(FILTERED, "&lt;$1");
        else if (child.type === "element") stack.push(child);
      }
    }
  };
}
