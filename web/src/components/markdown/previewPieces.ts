import type { Element, ElementContent, Root, RootContent } from "hast";
import { normalizeLabel, scanMarkdown, type MarkdownDefinition, type MarkdownScan } from "./blockScanner";
import { markdownPieceTree } from "./markdownTree";
import { SLUG_MARK, type PieceData } from "./pieceSteps";
import { IN_NOTE_ID_PREFIX } from "./sanitizeSchema";

/** One piece of a note's preview, ready for the page. */
export interface PreviewPiece {
  /** Tells contents apart: equal keys, equal nodes. */
  key: string;
  nodes: RootContent[];
  /** Top-level elements among the nodes (the page measures the piece by them). */
  elements: number;
  /** The ids and names in the piece, for in-note links to pieces not drawn. */
  names: string[];
  /** Source characters and lines, for a first guess at the piece's height. */
  size: number;
  lines: number;
}

export interface PieceSizes {
  /** The first piece: about a screen, so the first screen is drawn soonest. */
  first: number;
  rest: number;
}

// A piece takes a worker some 10 to 20 ms a kilobyte to parse: small pieces keep the first
// screen, and the piece a keystroke lands in, quick; the page draws each as one block.
export const PIECE_SIZES: PieceSizes = { first: 3_000, rest: 5_000 };
const FOOTNOTES_PER_PIECE = 64;

/** A 53-bit string hash (cyrb53): keys only need to tell contents apart. */
function hash(text: string): string {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ code, 2654435761);
    h2 = Math.imul(h2 ^ code, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36);
}

/** A parsed piece with the places whose values depend on the rest of the note. */
interface Parsed {
  tree: Root;
  blocks: boolean;
  slugs: { base: string; element: Element | undefined }[];
  calls: { id: string; anchor: Element }[];
  backrefs: { element: Element; label: string }[];
  names: string[];
}

/** What the pieces before the current one leave: heading slugs used, footnotes called. */
class NoteContext {
  private slugs = new Map<string, number>();
  readonly footnoteOrder: string[] = [];
  readonly footnoteCalls = new Map<string, number>();
  private footnoteNumbers = new Map<string, number>();
  drawnBefore = false;

  /** The next id for a heading whose text gives `base`, as the slugger of a whole note does. */
  slug(base: string): string {
    let result = base;
    while (this.slugs.has(result)) {
      const count = this.slugs.get(base)! + 1;
      this.slugs.set(base, count);
      result = `${base}-${count}`;
    }
    this.slugs.set(result, 0);
    return result;
  }

  /** The footnote's number and which call of it this is. */
  call(id: string): [number, number] {
    if (!this.footnoteNumbers.has(id)) {
      this.footnoteOrder.push(id);
      this.footnoteNumbers.set(id, this.footnoteOrder.length);
    }
    const count = (this.footnoteCalls.get(id) ?? 0) + 1;
    this.footnoteCalls.set(id, count);
    return [this.footnoteNumbers.get(id)!, count];
  }
}

const isElement = (node: RootContent | ElementContent): node is Element => node.type === "element";

function walkElements(nodes: readonly (RootContent | ElementContent)[], each: (element: Element) => void) {
  const stack = [...nodes].reverse();
  while (stack.length > 0) {
    const node = stack.pop()!;
    if (!isElement(node)) continue;
    each(node);
    for (let i = node.children.length - 1; i >= 0; i--) stack.push(node.children[i]);
  }
}

function dropPositions(nodes: readonly (RootContent | ElementContent)[]) {
  const stack = [...nodes];
  while (stack.length > 0) {
    const node = stack.pop()!;
    delete node.position;
    if ("children" in node) stack.push(...node.children);
  }
}

const FOOTNOTE_LINK = "#fn-";
const SLUG_ID = IN_NOTE_ID_PREFIX + SLUG_MARK;

/** Parses one piece's text and finds its places that depend on the rest of the note. */
function parsePiece(input: string, prefix: number, footnotes: PieceData["footnotes"]): Parsed {
  const data: PieceData = { prefix, footnotes, slugBases: [], footnoteCalls: [], blocks: false };
  const tree = markdownPieceTree(input, data);
  dropPositions(tree.children);
  const marked = new Map<number, Element>();
  const anchors: Element[] = [];
  const backrefs: Parsed["backrefs"] = [];
  const names: string[] = [];
  walkElements(tree.children, (element) => {
    const { id, name } = element.properties;
    if (typeof id === "string" && id.startsWith(SLUG_ID))
      marked.set(Number(id.slice(SLUG_ID.length)), element);
    else if (element.properties.dataFootnoteRef !== undefined) anchors.push(element);
    else if (typeof id === "string") names.push(id);
    if (element.properties.dataFootnoteBackref !== undefined)
      backrefs.push({ element, label: String(element.properties.ariaLabel ?? "") });
    if (typeof name === "string") names.push(name);
  });
  // References the sanitizer or the depth limit took out leave the rest unpaired: they keep
  // the piece's own numbers.
  const calls =
    anchors.length === data.footnoteCalls.length
      ? anchors.map((anchor, index) => ({ id: data.footnoteCalls[index], anchor }))
      : [];
  return {
    tree,
    // A note too deep to parse is drawn as its plain text.
    blocks: data.blocks || tree.children.length > 0,
    slugs: data.slugBases.map((base, index) => ({ base, element: marked.get(index) })),
    calls,
    backrefs,
    names,
  };
}

/** Gives a piece the ids and numbers the note's order makes; returns them, which key it. */
function placeInNote(parsed: Parsed, context: NoteContext, numberOffset: number): string {
  const placed: string[] = [];
  for (const { base, element } of parsed.slugs) {
    const id = IN_NOTE_ID_PREFIX + context.slug(base);
    if (element) element.properties.id = id;
    placed.push(id);
  }
  for (const { id, anchor } of parsed.calls) {
    const [number, call] = context.call(id);
    const safe = String(anchor.properties.href).slice(FOOTNOTE_LINK.length);
    anchor.properties.id = `${IN_NOTE_ID_PREFIX}fnref-${safe}${call > 1 ? `-${call}` : ""}`;
    anchor.children = [{ type: "text", value: String(number) }];
    placed.push(`${number}.${call}`);
  }
  // The footnotes' own pieces number from 1: their links back say which footnote they are.
  for (const { element, label } of parsed.backrefs) {
    element.properties.ariaLabel = label.replace(/\d+/, (n) => String(Number(n) + numberOffset));
  }
  return placed.join(" ");
}

/** The definitions of the note, first of each label (the one that holds). */
class Definitions {
  readonly links = new Map<string, MarkdownDefinition>();
  readonly footnotes = new Map<string, MarkdownDefinition>();

  constructor(definitions: readonly MarkdownDefinition[]) {
    for (const definition of definitions) {
      const map = definition.kind === "link" ? this.links : this.footnotes;
      if (!map.has(definition.label)) map.set(definition.label, definition);
    }
  }

  /**
   * The definitions a text from `start` to `end` uses but does not hold itself, as Markdown
   * to put before it: links as written, footnotes as stand-ins (their text is drawn at the end).
   */
  borrowedBy(markdown: string, text: string, start: number, end: number, withFootnotes = true): string {
    if (this.links.size === 0 && this.footnotes.size === 0) return "";
    const borrowed = new Set<string>();
    const outside = (definition: MarkdownDefinition | undefined) =>
      definition !== undefined && (definition.start < start || definition.start >= end);
    for (const [, caret, label] of text.matchAll(/\[(\^?)((?:[^\\[\]]|\\.){1,999})\]/g)) {
      const normalized = normalizeLabel(label);
      if (caret) {
        if (!withFootnotes) continue;
        const definition = this.footnotes.get(normalized);
        if (outside(definition)) borrowed.add(`[^${definition!.written}]: x`);
      } else {
        const definition = this.links.get(normalized);
        if (outside(definition)) borrowed.add(markdown.slice(definition!.start, definition!.end).trimEnd());
      }
    }
    return borrowed.size === 0 ? "" : `${[...borrowed].join("\n\n")}\n\n`;
  }
}

/** The footnotes' pieces as one section: the first one's, holding every piece's items. */
function joinedSection(
  groups: { done: { parsed: Parsed } }[],
  placedNames: (parsed: Parsed) => string[],
): Parsed {
  let section: Element | null = null;
  const names: string[] = [];
  for (const { done } of groups) {
    names.push(...done.parsed.names, ...placedNames(done.parsed));
    const found = done.parsed.tree.children.find(isElement);
    if (!found) continue;
    if (!section) section = structuredClone(found);
    else {
      const list = section.children.find(
        (child): child is Element => isElement(child) && child.tagName === "ol",
      );
      const more = found.children.find(
        (child): child is Element => isElement(child) && child.tagName === "ol",
      );
      // Each list starts with the line break before its first item; the joined one has it once.
      if (list && more) list.children.push(...structuredClone(more.children.slice(1)));
    }
  }
  return {
    tree: { type: "root", children: section ? [section] : [] },
    blocks: section !== null,
    slugs: [],
    calls: [],
    backrefs: [],
    names,
  };
}

/** The pieces' text ranges: cuts taken so that each piece holds about `sizes` characters. */
export function pieceRanges(markdown: string, scan: MarkdownScan, sizes: PieceSizes): [number, number][] {
  const ranges: [number, number][] = [];
  let start = 0;
  for (const cut of scan.cuts) {
    const wanted = ranges.length === 0 ? sizes.first : sizes.rest;
    if (cut - start >= wanted) {
      ranges.push([start, cut]);
      start = cut;
    }
  }
  if (start < markdown.length || ranges.length === 0) ranges.push([start, markdown.length]);
  return ranges;
}

const elementCount = (nodes: readonly RootContent[]) => nodes.filter(isElement).length;
const lineCount = (text: string) => text.split("\n").length;

/**
 * Renders notes a piece at a time, in order, and keeps each piece's parse for the next text:
 * typing reparses the piece it lands in, and the rest only get their ids and numbers again.
 */
export class PreviewRenderer {
  private parsed = new Map<string, Parsed>();
  // The footnotes section last drawn, by the keys of its groups: most keystrokes keep it.
  private section: { keys: string; parsed: Parsed } | null = null;

  constructor(private readonly sizes: PieceSizes = PIECE_SIZES) {}

  /**
   * The note's pieces in order. A `null` between them marks a step of work with nothing new
   * to show: the caller may pause there (and give up the rest for a newer text).
   */
  *render(markdown: string): Generator<PreviewPiece | null> {
    const scan = scanMarkdown(markdown);
    const definitions = new Definitions(scan.definitions);
    const context = new NoteContext();
    const kept = new Map<string, Parsed>();
    const seen = new Map<string, number>();

    const piece = (input: string, prefix: number, mode: PieceData["footnotes"], offset = 0) => {
      const occurrence = seen.get(input) ?? 0;
      seen.set(input, occurrence + 1);
      const cacheKey = `${occurrence}:${mode}:${prefix}:${input}`;
      const parsed = this.parsed.get(cacheKey) ?? parsePiece(input, prefix, mode);
      kept.set(cacheKey, parsed);
      const placed = placeInNote(parsed, context, offset);
      return { parsed, key: `${hash(input)}.${occurrence}.${mode}.${hash(placed)}` };
    };
    const ready = (
      { parsed, key }: { parsed: Parsed; key: string },
      source: string,
      extra: string[] = [],
    ): PreviewPiece => {
      let nodes = parsed.tree.children;
      const drawn = parsed.blocks;
      // Top-level blocks are kept apart by a line break, as in a note drawn whole.
      if (drawn && context.drawnBefore) nodes = [{ type: "text", value: "\n" }, ...nodes];
      const separated = drawn && context.drawnBefore;
      context.drawnBefore ||= drawn;
      return {
        key: `${key}${separated ? "+" : ""}`,
        nodes,
        elements: elementCount(nodes),
        names: [...parsed.names, ...extra],
        size: source.length,
        lines: lineCount(source),
      };
    };
    const placedNames = (parsed: Parsed) => [
      ...parsed.slugs.map(({ element }) => String(element?.properties.id ?? "")),
      ...parsed.calls.map(({ anchor }) => String(anchor.properties.id)),
    ];

    // Raw HTML left open at the note's end holds its footnotes section too: such a note is
    // drawn in one piece, footnotes in place.
    const whole = !scan.closed && definitions.footnotes.size > 0;
    const ranges: [number, number][] = whole
      ? [[0, markdown.length]]
      : pieceRanges(markdown, scan, this.sizes);
    let finished = false;
    try {
      for (const [start, end] of ranges) {
        const text = markdown.slice(start, end);
        const prefix = definitions.borrowedBy(markdown, text, start, end);
        const done = piece(prefix + text, prefix.length, whole ? "keep" : "drop");
        yield ready(done, text, placedNames(done.parsed));
      }
      if (!whole) yield* this.footnotes(markdown, definitions, context, piece, ready, placedNames);
      finished = true;
    } finally {
      // A text given up part way keeps the parses of the pieces it did not reach.
      if (!finished) for (const [key, parsed] of this.parsed) if (!kept.has(key)) kept.set(key, parsed);
      this.parsed = kept;
    }
  }

  /** The note's footnotes section, drawn from its definitions in the order of first call. */
  private *footnotes(
    markdown: string,
    definitions: Definitions,
    context: NoteContext,
    piece: (
      input: string,
      prefix: number,
      mode: PieceData["footnotes"],
      offset?: number,
    ) => {
      parsed: Parsed;
      key: string;
    },
    ready: (done: { parsed: Parsed; key: string }, source: string, extra?: string[]) => PreviewPiece,
    placedNames: (parsed: Parsed) => string[],
  ): Generator<PreviewPiece | null> {
    const called = context.footnoteOrder
      .map((id) => ({ id, definition: definitions.footnotes.get(normalizeLabel(id)) }))
      .filter((entry) => entry.definition !== undefined);
    if (called.length === 0) return;
    const groups: { done: { parsed: Parsed; key: string }; text: string }[] = [];
    for (let from = 0; from < called.length; from += FOOTNOTES_PER_PIECE) {
      const group = called.slice(from, from + FOOTNOTES_PER_PIECE);
      const calls = group
        .map(({ id, definition }) =>
          Array.from({ length: context.footnoteCalls.get(id) ?? 1 }, () => `[^${definition!.written}]`).join(
            " ",
          ),
        )
        .join(" ");
      const text = `${calls}\n\n${group
        .map(({ definition }) => markdown.slice(definition!.start, definition!.end).trimEnd())
        .join("\n\n")}\n`;
      const prefix = definitions.borrowedBy(markdown, text, -1, -1, false);
      // The group's own calls are left out of its tree, so they count nowhere.
      groups.push({ done: piece(prefix + text, prefix.length, "only", from), text });
      yield null;
    }
    const keys = groups.map(({ done }) => done.key).join(" ");
    if (this.section?.keys !== keys) this.section = { keys, parsed: joinedSection(groups, placedNames) };
    const { parsed } = this.section;
    if (parsed.tree.children.length === 0) return;
    const source = groups.map(({ text }) => text).join("");
    yield ready({ parsed, key: hash(keys) }, source);
  }
}
