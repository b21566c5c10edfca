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
  eol: "\r\n" | "\n";
}

const OPEN_LINE = /^---[ \t]*$/;
const CLOSE_LINE = /^(---|\.\.\.)[ \t]*$/;
const KEY_LINE = /^([A-Za-z0-9_][A-Za-z0-9_.-]*)[ \t]*:/;
const BOM = "\uFEFF";

export function withoutEnding(line: string): string {
  return line.endsWith("\r\n") ? line.slice(0, -2) : line.endsWith("\n") ? line.slice(0, -1) : line;
}

function endingOf(line: string): "\r\n" | "\n" | null {
  return line.endsWith("\r\n") ? "\r\n" : line.endsWith("\n") ? "\n" : null;
}

/** The kind of the line break at `newline` ("\n" when there is none). */
function endingAt(text: string, newline: number): "\r\n" | "\n" {
  return text[newline] === "\n" && text[newline - 1] === "\r" ? "\r\n" : "\n";
}

/** The end of the line that starts at `start`, its line break included. */
function lineEnd(text: string, start: number): number {
  const newline = text.indexOf("\n", start);
  return newline < 0 ? text.length : newline + 1;
}

// Only the header block is split into lines: the body is one slice of the text,
// so large notes cost no more than their front matter.
export function parseFrontMatter(input: string): FrontMatterDocument {
  const bom = input.startsWith(BOM) ? BOM : "";
  const text = bom ? input.slice(1) : input;
  const firstEnd = lineEnd(text, 0);
  const noBlock: FrontMatterDocument = {
    hasFrontmatter: false,
    bom,
    openDelimiter: "",
    closeDelimiter: "",
    preamble: [],
    entries: [],
    body: text,
    eol: endingAt(text, firstEnd - 1),
  };
  if (!text.startsWith("---") || !OPEN_LINE.test(withoutEnding(text.slice(0, firstEnd)))) return noBlock;

  const inner: string[] = [];
  let start = firstEnd;
  let close: { line: string; end: number } | null = null;
  while (start < text.length) {
    const end = lineEnd(text, start);
    const line = text.slice(start, end);
    if (CLOSE_LINE.test(withoutEnding(line))) {
      close = { line, end };
      break;
    }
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
    openDelimiter: text.slice(0, firstEnd),
    closeDelimiter: close.line,
    preamble,
    entries,
    body: text.slice(close.end),
    eol: inner.length > 0 ? endingAt(inner[0], inner[0].length - 1) : endingAt(text, firstEnd - 1),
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

export function setFrontMatterEntry(
  doc: FrontMatterDocument,
  key: string,
  value: string,
): FrontMatterDocument {
  const entry: FrontMatterEntry = { key, lines: [`${key}: ${value}${doc.eol}`] };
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
  const index = doc.entries.findIndex((existing) => existing.key === key);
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
  for (const key of keys) {
    const entry = doc.entries.find((candidate) => candidate.key === key);
    if (entry) return entry;
  }
  return undefined;
}
