import type { Element, ElementContent, Root } from "hast";
import type { Root as MdastRoot, Nodes as MdastNodes } from "mdast";
import rehypeSlug from "rehype-slug";
import { visit } from "unist-util-visit";

/** What one piece's run is told, and what it reports back. */
export interface PieceData {
  /** Characters of borrowed definitions before the piece's own text. */
  prefix: number;
  /**
   * Pieces keep their footnotes out; the footnotes' own pieces keep only them; a note drawn
   * in one piece keeps them where they are.
   */
  footnotes: "drop" | "only" | "keep";
  /** The slug each marked heading's text gives on its own, in document order. */
  slugBases: string[];
  /** The footnote each reference of the piece's own text calls, in document order. */
  footnoteCalls: string[];
  /**
   * Whether the piece has blocks of its own: the line breaks between blocks stay even where
   * the sanitizer takes a block away (a comment).
   */
  blocks: boolean;
}

const dataOf = (file: { data: unknown }) => file.data as PieceData;

// Ids no note can hold: a marked heading's id is this and its place in the piece.
export const SLUG_MARK = `plumea-slug-${Math.random().toString(36).slice(2)}-`;

/** Drops what the borrowed definitions would draw; the definitions themselves stay in force. */
export function remarkDropPrefix() {
  return (tree: MdastRoot, file: { data: unknown }) => {
    const data = dataOf(file);
    if (data.prefix > 0) {
      tree.children = tree.children.filter(
        (node) =>
          node.type === "definition" ||
          node.type === "footnoteDefinition" ||
          (node.position?.start.offset ?? 0) >= data.prefix,
      );
    }
    const calls: string[] = [];
    const walk = (node: MdastNodes) => {
      if (node.type === "footnoteDefinition") return;
      if (node.type === "footnoteReference") calls.push(node.identifier);
      if ("children" in node) for (const child of node.children) walk(child);
    };
    walk(tree);
    data.footnoteCalls = calls;
  };
}

const isFootnotes = (node: Root["children"][number]) =>
  node.type === "element" && node.tagName === "section" && node.properties.dataFootnotes === true;

/** A piece's footnotes section is the note's, drawn once at its end. */
export function rehypeFootnotesOnly() {
  return (tree: Root, file: { data: unknown }) => {
    const data = dataOf(file);
    const at = tree.children.findLastIndex(isFootnotes);
    if (data.footnotes === "only") tree.children = at < 0 ? [] : [tree.children[at]];
    else if (data.footnotes === "drop" && at >= 0) {
      // The section and the line break put before it.
      const from = at > 0 && tree.children[at - 1].type === "text" ? at - 1 : at;
      tree.children.splice(from, at + 1 - from);
    }
    data.blocks = tree.children.length > 0;
  };
}

const HEADING = /^h[1-6]$/;
const nameHeading = rehypeSlug() as unknown as (tree: Root) => void;

function textOf(node: ElementContent): string {
  if (node.type === "text") return node.value;
  return node.type === "element" ? node.children.map(textOf).join("") : "";
}

/** The slug a heading's text gives with no heading before it. */
function slugBase(heading: Element): string {
  const alone: Element = {
    type: "element",
    tagName: "h1",
    properties: {},
    children: [{ type: "text", value: textOf(heading) }],
  };
  nameHeading({ type: "root", children: [alone] });
  return String(alone.properties.id);
}

/** Marks the headings that get a slug id, and notes the slug each would start from. */
export function rehypeMarkSlugs() {
  return (tree: Root, file: { data: unknown }) => {
    const bases: string[] = [];
    visit(tree, "element", (node) => {
      if (!HEADING.test(node.tagName) || node.properties.id) return;
      bases.push(slugBase(node));
      node.properties.id = SLUG_MARK + (bases.length - 1);
    });
    dataOf(file).slugBases = bases;
  };
}
