// Front matter is kept byte for byte: entries are raw line groups, and only
// the entries the page replaces are rewritten.

export interface FrontMatterEntry {
  key: string;
  /** The entry's first line and its continuation lines, endings included. */
  lines: string[];
}

export interface FrontMatterDocument {
  hasFrontmatter: boolean;
  bom: string;
  openDelimiter: string;
  closeDelimiter: string;
  preamble: string[];
  entries: FrontMatterEntry[];
  body: string;
  eol: LineEnding;
}

/** A lone CR ends a line too (old Mac files), as it does for YAML and CommonMark. */
export type LineEnding = "\r\n" | "\n" | "\r";

const OPEN_LINE = /^---[ \t]*$/;
const CLOSE_LINE = /^(---|\.\.\.)[ \t]*$/;
const KEY_LINE = /^([A-Za-z0-9_][A-Za-z0-9_.-]*)[ \t]*:/;
const BOM = "\uFEFF";

const LINE_END = /\r\n|\n|\r/g;

function endingOf(line: string): LineEnding | null {
  if (line.endsWith("\r\n")) return "\r\n";
  if (line.endsWith("\n")) return "\n";
  return line.endsWith("\r") ? "\r" : null;
}

export function withoutEnding(line: string): string {
  const ending = endingOf(line);
  return ending ? line.slice(0, -ending.length) : line;
}

/**
 * The ending most lines of `text` use (on a tie, the one that comes first), or null when
 * the text has a single line.
 */
export function dominantEnding(text: string): LineEnding | null {
  const counts = new Map<LineEnding, number>();
  for (const [ending] of text.matchAll(LINE_END))
    counts.set(ending as LineEnding, (counts.get(ending as LineEnding) ?? 0) + 1);
  let best: LineEnding | null = null;
  for (const [ending, count] of counts) if (best === null || count > (counts.get(best) ?? 0)) best = ending;
  return best;
}

/** The text with every line ending written as LF, as a text field holds it. */
export function withLineFeeds(text: string): string {
  return text.replace(LINE_END, "\n");
}

/** The text with every line ending written as `ending`. */
export function withLineEndings(text: string, ending: LineEnding): string {
  const lf = withLineFeeds(text);
  return ending === "\n" ? lf : lf.replaceAll("\n", ending);
}

const NEXT_END = /\r\n|\n|\r/g;

/** Where the line that starts at `start` ends (its ending included), and that ending. */
function lineAt(text: string, start: number): { end: number; ending: LineEnding | null } {
  NEXT_END.lastIndex = start;
  const match = NEXT_END.exec(text);
  return match
    ? { end: match.index + match[0].length, ending: match[0] as LineEnding }
    : { end: text.length, ending: null };
}

// Only the header block is split into lines: the body stays one slice of the text,
// so a long note costs no more to read than its front matter.
export function parseFrontMatter(input: string): FrontMatterDocument {
  const bom = input.startsWith(BOM) ? BOM : "";
  const text = bom ? input.slice(1) : input;
  const first = lineAt(text, 0);
  const noBlock: FrontMatterDocument = {
    hasFrontmatter: false,
    bom,
    openDelimiter: "",
    closeDelimiter: "",
    preamble: [],
    entries: [],
    body: text,
    eol: first.ending ?? "\n",
  };
  if (!text.startsWith("---") || !OPEN_LINE.test(withoutEnding(text.slice(0, first.end)))) return noBlock;

  const inner: string[] = [];
  let innerEol: LineEnding | null = null;
  let close: { line: string; end: number } | null = null;
  for (let start = first.end; start < text.length;) {
    const { end, ending } = lineAt(text, start);
    const line = text.slice(start, end);
    if (CLOSE_LINE.test(withoutEnding(line))) {
      close = { line, end };
      break;
    }
    if (inner.length === 0) innerEol = ending;
    inner.push(line);
    start = end;
  }
  if (!close) return noBlock;

  const preamble: string[] = [];
  const entries: FrontMatterEntry[] = [];
  for (const line of inner) {
    const key = KEY_LINE.exec(line)?.[1];
    if (key !== undefined) entries.push({ key, lines: [line] });
    else if (entries.length === 0) preamble.push(line);
    else entries[entries.length - 1].lines.push(line);
  }
  return {
    hasFrontmatter: true,
    bom,
    openDelimiter: text.slice(0, first.end),
    closeDelimiter: close.line,
    preamble,
    entries,
    body: text.slice(close.end),
    eol: (inner.length > 0 ? innerEol : first.ending) ?? "\n",
  };
}

export function serializeFrontMatter(doc: FrontMatterDocument): string {
  if (!doc.hasFrontmatter || (doc.entries.length === 0 && doc.preamble.length === 0))
    return doc.bom + doc.body;
  let close = doc.closeDelimiter;
  if (endingOf(close) === null && doc.body !== "") close += doc.eol;
  return (
    doc.bom +
    doc.openDelimiter +
    doc.preamble.join("") +
    doc.entries.map((entry) => entry.lines.join("")).join("") +
    close +
    doc.body
  );
}

/** The block's last line so far: where an added entry goes after. */
function lastBlockLine(doc: FrontMatterDocument): string {
  return doc.entries.at(-1)?.lines.at(-1) ?? doc.preamble.at(-1) ?? doc.openDelimiter;
}

/**
 * Sets one entry to a single line. A replaced entry keeps its line's own ending, an added one
 * takes the ending of the line before it, so a block that mixes endings keeps them.
 */
export function setFrontMatterEntry(
  doc: FrontMatterDocument,
  key: string,
  value: string,
): FrontMatterDocument {
  const index = doc.hasFrontmatter ? doc.entries.findIndex((existing) => existing.key === key) : -1;
  const neighbour = index >= 0 ? doc.entries[index].lines[0] : doc.hasFrontmatter ? lastBlockLine(doc) : "";
  const entry: FrontMatterEntry = { key, lines: [`${key}: ${value}${endingOf(neighbour) ?? doc.eol}`] };
  if (!doc.hasFrontmatter) {
    return {
      ...doc,
      hasFrontmatter: true,
      openDelimiter: `---${doc.eol}`,
      closeDelimiter: `---${doc.eol}`,
      preamble: [],
      entries: [entry],
    };
  }
  const entries = [...doc.entries];
  if (index < 0) entries.push(entry);
  else entries[index] = entry;
  return { ...doc, entries };
}

export function removeFrontMatterEntry(doc: FrontMatterDocument, key: string): FrontMatterDocument {
  return { ...doc, entries: doc.entries.filter((entry) => entry.key !== key) };
}

/** The first entry of the first key in `keys` that the block holds. */
export function findEntry(doc: FrontMatterDocument, keys: readonly string[]): FrontMatterEntry | undefined {
  for (const key of keys) for (const entry of doc.entries) if (entry.key === key) return entry;
  return undefined;
}

/**
 * Whether the first bytes of a file (`head`; `complete` when it is the whole file) settle its
 * front matter, so the block parsed from the head is the block of the whole file. They do
 * when the head is the file, when its text plainly opens no block, when its first line is
 * whole and is no opening line, and when the block closes inside it on a whole line. A head
 * cut inside the block, or inside the first or the closing line, settles nothing.
 * `parsed` is the head's own parse, when the caller already has it.
 */
export function headSettlesFrontMatter(
  head: string,
  complete: boolean,
  parsed?: FrontMatterDocument,
): boolean {
  if (complete) return true;
  const text = head.startsWith(BOM) ? head.slice(1) : head;
  if (!text.startsWith("---")) return !"---".startsWith(text);
  const first = lineAt(text, 0);
  if (first.ending === null) return false;
  if (!OPEN_LINE.test(withoutEnding(text.slice(0, first.end)))) return true;
  const doc = parsed ?? parseFrontMatter(head);
  return doc.hasFrontmatter && endingOf(doc.closeDelimiter) !== null;
}
