/**
 * A cheap line scanner that finds where a Markdown text can be cut into pieces that parse
 * on their own exactly as they parse inside the whole text, and the definitions (link
 * references and footnotes) that apply to the whole text wherever they stand.
 *
 * A cut falls only before a line that starts a fresh top-level block: it follows a blank
 * line, starts at the first column, is no list item, quote or continuation, and lies outside
 * every fenced code block and every HTML block that runs across blank lines. Raw HTML left
 * open by the text before a cut (a `<details>` closed further down) would wrap what follows
 * once parsed as HTML, so no cut falls while an element is open.
 */

export interface MarkdownDefinition {
  kind: "link" | "footnote";
  /** The label as the parser compares it: whitespace collapsed, case folded. */
  label: string;
  /** The label as written, for a stand-in footnote definition. */
  written: string;
  start: number;
  end: number;
}

export interface MarkdownScan {
  /** Offsets where pieces may start, in order, beginning with 0. */
  cuts: number[];
  definitions: MarkdownDefinition[];
  /** Whether the text's raw HTML leaves no element open at its end. */
  closed: boolean;
}

const FENCE = /^( {0,3})(`{3,}|~{3,})(.*)$/;
const DEFINITION = /^ {0,3}\[((?:[^\\\]]|\\.){1,999})\]:/;
// HTML blocks that only end at their own end marker, not at a blank line.
const HTML_BLOCKS: [RegExp, RegExp][] = [
  [/^ {0,3}<(?:script|pre|style|textarea)(?:[\s>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<\?/, /\?>/],
  [/^ {0,3}<![A-Za-z]/, />/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
];
// HTML blocks that end at a blank line: their lines are HTML, not fences or definitions.
const HTML_TO_BLANK =
  /^ {0,3}<\/?(?:address|article|aside|base|basefont|blockquote|body|caption|center|col|colgroup|dd|details|dialog|dir|div|dl|dt|fieldset|figcaption|figure|footer|form|frame|frameset|h[1-6]|head|header|hr|html|iframe|legend|li|link|main|menu|menuitem|nav|noframes|ol|optgroup|option|p|param|search|section|summary|table|tbody|td|tfoot|th|thead|title|tr|track|ul)(?:[\s/>]|$)/i;
// Any other lone tag starts one too, but not inside a paragraph.
const LONE_TAG = /^ {0,3}(?:<[A-Za-z][A-Za-z0-9-]*(?:\s[^<>]*)?\/?>|<\/[A-Za-z][A-Za-z0-9-]*\s*>)[ \t]*$/;
const VOID_ELEMENTS = new Set([
  "area",
  "base",
  "br",
  "col",
  "embed",
  "hr",
  "img",
  "input",
  "keygen",
  "link",
  "meta",
  "param",
  "source",
  "track",
  "wbr",
]);
const TAG = /<(\/?)([A-Za-z][A-Za-z0-9-]*)(?=[\s/>]|$)([^<>]*?)(\/?)>?/g;
const CODE_SPAN = /(`+)[^`]*?\1/g;
const ESCAPE = /\\[!-/:-@[-`{-~]/g;

/** The parser's form of a label: whitespace runs made one space, case folded. */
export function normalizeLabel(label: string): string {
  return label
    .replace(/[\t\n\r ]+/g, " ")
    .trim()
    .toLowerCase()
    .toUpperCase();
}

const isBlank = (line: string) => /^[ \t]*$/.test(line);

// The names an HTML parser treats apart when it meets them in a page's body. Any other name
// is an ordinary element: opened inside a paragraph, heading, cell, list item or quote, the
// end of that block closes it, and its end tag there closes nothing outside the block.
const NAMED_IN_BODY = new Set(
  (
    "a address applet area article aside b base basefont bgsound big blockquote body br button caption " +
    "center code col colgroup dd details dialog dir div dl dt em embed fieldset figcaption figure font " +
    "footer form frame frameset h1 h2 h3 h4 h5 h6 head header hgroup hr html i iframe image img input " +
    "keygen li link listing main marquee math menu meta nav nobr noembed noframes noscript object ol " +
    "optgroup option p param plaintext pre rb rp rt rtc s script search section select small source " +
    "strike strong style summary svg table tbody td template textarea tfoot th thead title tr track tt " +
    "u ul wbr xmp"
  ).split(" "),
);

/** Elements left open by the raw HTML of a text, by name: a balanced text leaves none. */
export class OpenTags {
  private open = new Map<string, number>();

  copy(): OpenTags {
    const copied = new OpenTags();
    copied.open = new Map(this.open);
    return copied;
  }

  get balanced() {
    return this.open.size === 0;
  }

  /** Counts a line's tags; `inBlock` when it is a block's text (not an HTML block at the top). */
  addLine(line: string, inBlock = false) {
    if (!line.includes("<")) return;
    // In a block's text, code spans and an escaped `<` are characters, not tags; an HTML
    // block's lines are HTML through and through.
    const unquoted = inBlock && line.includes("`") ? line.replace(CODE_SPAN, "") : line;
    const text = inBlock && unquoted.includes("\\") ? unquoted.replace(ESCAPE, "") : unquoted;
    for (const [, closing, rawName, , selfClosing] of text.matchAll(TAG)) {
      const name = rawName.toLowerCase();
      if (VOID_ELEMENTS.has(name) || selfClosing) continue;
      if (inBlock && !NAMED_IN_BODY.has(name)) continue;
      const count = this.open.get(name) ?? 0;
      if (!closing) this.open.set(name, count + 1);
      else if (count > 1) this.open.set(name, count - 1);
      else this.open.delete(name);
    }
  }
}

interface Fence {
  marker: string;
  length: number;
}

/** The fence a line opens, if it opens one. */
function fenceOpened(line: string): Fence | null {
  const match = FENCE.exec(line);
  if (!match) return null;
  // A backtick fence's info string cannot hold a backtick (it would be inline code).
  if (match[2][0] === "`" && match[3].includes("`")) return null;
  return { marker: match[2][0], length: match[2].length };
}

function closesFence(line: string, fence: Fence): boolean {
  const match = FENCE.exec(line);
  return (
    match !== null && match[2][0] === fence.marker && match[2].length >= fence.length && isBlank(match[3])
  );
}

// A table's delimiter row: its head is the line before.
const TABLE_DELIMITER = /^ {0,3}\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?[ \t]*$/;

// Lines after which a paragraph is over: an ATX heading, a thematic break, a setext underline.
const ENDS_PARAGRAPH = /^ {0,3}(?:#{1,6}(?:[ \t]|$)|([-*_])(?:[ \t]*\1){2,}[ \t]*$|=+[ \t]*$)/;

const STARTS_BLOCK = /^(?:#|\[\^|>|<|`{3}|~{3}|[-*+][ \t]|\d{1,9}[.)][ \t])/;

/**
 * The last line of a footnote's definition starting on `lines[index]`: its indented lines,
 * blank lines between them, and lines that continue its paragraph.
 */
function footnoteEnd(lines: string[], index: number): number {
  let last = index;
  for (let next = index + 1; next < lines.length; next++) {
    const line = lines[next];
    if (isBlank(line)) continue;
    const indented = line[0] === " " || line[0] === "\t";
    const continues = next === last + 1 && !STARTS_BLOCK.test(line);
    if (!indented && !continues) break;
    last = next;
  }
  return last;
}

/** The end of a link definition that starts on `lines[index]`: its line, and a title on the next. */
function definitionEnd(lines: string[], index: number): number {
  const rest = lines[index].replace(DEFINITION, "").trim();
  let last = index;
  if (rest === "" && index + 1 < lines.length && !isBlank(lines[index + 1])) last++;
  const next = lines[last + 1];
  if (next !== undefined && /^[ \t]*["'(]/.test(next)) last++;
  return last;
}

/** Where a text may be cut, and its definitions (see the file's comment). */
export function scanMarkdown(markdown: string): MarkdownScan {
  const lines = markdown.split("\n");
  const starts: number[] = [];
  let offset = 0;
  for (const line of lines) {
    starts.push(offset);
    offset += line.length + 1;
  }
  const lineEnd = (index: number) => Math.min(markdown.length, starts[index] + lines[index].length + 1);

  const cuts = [0];
  const definitions: MarkdownDefinition[] = [];
  let tags = new OpenTags();
  let fence: Fence | null = null;
  let htmlEnd: RegExp | null = null;
  let htmlToBlank = false;
  // The list, quote or footnote that lines indented this far still belong to (with their fences).
  let container: Container | null = null;
  // A fence or HTML block inside the container, still open: the container's end closes it,
  // which the end of a piece would not do in the same way (it keeps the blank lines before).
  let inner: InnerBlock = null;
  let previousBlank = true;
  // A paragraph the next line may carry on: a definition cannot interrupt it.
  let paragraphOpen = false;
  // A table's rows: a cell's tags close at the cell's end and reach nothing outside it. The
  // tags before the line that may be a table's head, to take that line back if it is one.
  let tableRows = false;
  let beforeLine: OpenTags | null = null;
  let definitionEnd = 0;

  for (let index = 0; index < lines.length; index++) {
    const line = lines[index];
    if (fence) {
      if (closesFence(line, fence)) fence = null;
      previousBlank = false;
      paragraphOpen = false;
      continue;
    }
    if (htmlEnd) {
      tags.addLine(line);
      if (htmlEnd.test(line)) htmlEnd = null;
      previousBlank = false;
      paragraphOpen = false;
      continue;
    }
    if (isBlank(line)) {
      previousBlank = true;
      paragraphOpen = false;
      tableRows = false;
      htmlToBlank = false;
      // A quote ends at a blank line; lists and footnotes go on with their indented lines.
      if (container?.quote) container = null;
      continue;
    }
    const indent = indentOf(line);
    const current = container as Container | null;
    const inside: boolean = current !== null && !current.quote && indent >= current.indent;
    // A fence's lines are code: what looks like a tag there opens nothing.
    let code = false;
    if (current && inside) {
      const before = inner;
      inner = innerBlockAfter(line.slice(current.indent), inner);
      code = before === "fence" || inner === "fence";
    }
    const opens: Container | null = inside ? null : containerOpened(line, indent);
    if (opens) container = opens;
    else if (!inside && (previousBlank || indent === 0)) {
      // Past a blank line (or at the first column, where only a paragraph's lazy line would
      // still be inside) the line stands at the top level.
      if (previousBlank || !isLazyLine(line)) container = null;
      if (indent === 0 && previousBlank && index > 0 && tags.balanced && inner === null) cuts.push(starts[index]);
    }
    if (container === null || opens) inner = null;

    const topLevel = !inside && (opens === null || opens.quote === false);
    // A footnote's text is drawn in the footnotes' section at the note's end: its tags
    // open or close nothing where it is written.
    const inFootnote = container?.footnote === true;
    if (topLevel && !opens && !htmlToBlank && !HTML_BLOCKS.some(([start]) => start.test(line)))
      htmlToBlank = HTML_TO_BLANK.test(line) || (previousBlank && LONE_TAG.test(line));
    if (htmlToBlank) {
      tags.addLine(line);
      previousBlank = false;
      paragraphOpen = false;
      continue;
    }
    const opened = topLevel && !opens ? fenceOpened(line) : null;
    if (opened) {
      fence = opened;
      container = null;
      paragraphOpen = false;
    } else if (topLevel && !opens) {
      const html = HTML_BLOCKS.find(([start]) => start.test(line));
      // A line that starts a block of its own ends the table.
      if (tableRows && STARTS_BLOCK.test(line)) tableRows = false;
      const delimiter = paragraphOpen && line.includes("|") && TABLE_DELIMITER.test(line);
      if (html === undefined && (tableRows || (delimiter && beforeLine))) {
        // The head line's tags were cells too.
        if (!tableRows && beforeLine) tags = beforeLine;
        tableRows = true;
      } else if (!inFootnote) {
        beforeLine = html === undefined && !paragraphOpen ? tags.copy() : null;
        tags.addLine(line, html === undefined);
      }
      if (html && !html[1].test(line.replace(html[0], ""))) htmlEnd = html[1];
      const defines: boolean = !paragraphOpen && DEFINITION.test(line);
      if (defines) {
        const definition = linkDefinition(lines, index, starts, lineEnd);
        definitions.push(definition);
        definitionEnd = definition.end;
      }
      paragraphOpen =
        html === undefined && !defines && starts[index] >= definitionEnd && !ENDS_PARAGRAPH.test(line);
    } else {
      if (!code && !inFootnote) tags.addLine(line, true);
      paragraphOpen = !code;
      if (opens?.footnote) definitions.push(linkDefinition(lines, index, starts, lineEnd));
    }
    previousBlank = false;
  }
  return { cuts, definitions, closed: tags.balanced };
}

interface Container {
  /** The indent a line needs to be part of it. */
  indent: number;
  quote: boolean;
  footnote: boolean;
}

const indentOf = (line: string) => /^[ \t]*/.exec(line)![0].replace(/\t/g, "    ").length;
const THEMATIC_BREAK = /^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*$/;
const ITEM = /^( {0,3})([-*+]|\d{1,9}[.)])([ \t]+|$)/;

/** The container a line starts (a list item, a quote, a footnote), if it starts one. */
function containerOpened(line: string, indent: number): Container | null {
  if (indent > 3 || THEMATIC_BREAK.test(line)) return null;
  const item = ITEM.exec(line);
  if (item) {
    const spaces = item[3].length;
    const content = item[1].length + item[2].length + (spaces === 0 || spaces > 4 ? 1 : spaces);
    return { indent: content, quote: false, footnote: false };
  }
  const text = line.trimStart();
  if (text.startsWith(">")) return { indent: Number.POSITIVE_INFINITY, quote: true, footnote: false };
  if (text.startsWith("[^") && DEFINITION.test(line)) return { indent: 4, quote: false, footnote: true };
  return null;
}

/** A fence, or an HTML block ending at this mark, open inside a container. */
type InnerBlock = "fence" | RegExp | null;

/** The block open inside a container after `line` (its text past the container's indent). */
function innerBlockAfter(line: string, open: InnerBlock): InnerBlock {
  if (open === "fence") return FENCE.test(line) ? null : "fence";
  if (open) return open.test(line) ? null : open;
  if (FENCE.test(line)) return "fence";
  const html = HTML_BLOCKS.find(([start]) => start.test(line));
  return html !== undefined && !html[1].test(line.replace(html[0], "")) ? html[1] : null;
}

/** Whether a line right after a paragraph line could carry the paragraph on. */
const isLazyLine = (line: string) =>
  line.trimStart().startsWith("<")
    ? // Only HTML blocks of the kinds that may interrupt a paragraph start one here.
      !HTML_BLOCKS.some(([start]) => start.test(line)) && !HTML_TO_BLANK.test(line)
    : !STARTS_BLOCK.test(line) && !FENCE.test(line);

function linkDefinition(
  lines: string[],
  index: number,
  starts: number[],
  lineEnd: (index: number) => number,
): MarkdownDefinition {
  const label = DEFINITION.exec(lines[index])![1];
  const footnote = label.startsWith("^");
  const last = footnote ? footnoteEnd(lines, index) : definitionEnd(lines, index);
  const written = footnote ? label.slice(1) : label;
  return {
    kind: footnote ? "footnote" : "link",
    label: normalizeLabel(written),
    written,
    start: starts[index],
    end: lineEnd(last),
  };
}
