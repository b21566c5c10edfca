import { withoutEnding, type FrontMatterEntry } from "./frontMatter";

// A deliberately small reading of YAML: single-line scalars and flow or block
// lists of tags, which is all the page manages.

/**
 * The text after the key's colon, trimmed, with a trailing comment cut unless it is quoted.
 * In a flow list (`[...]`) only a "#" outside the list's quoted items starts a comment, so
 * `["Issue #5"] # mine` keeps its item whole.
 */
export function firstLineValue(entry: FrontMatterEntry): string {
  const line = withoutEnding(entry.lines[0]);
  const value = line.slice(line.indexOf(":") + 1).trim();
  if (value.startsWith('"') || value.startsWith("'")) return value;
  // Only a "#" starts a comment: most values hold none, and are taken without a search.
  const comment = !value.includes("#")
    ? undefined
    : value.startsWith("[")
      ? flowCommentStart(value)
      : /\s#/.exec(value)?.index;
  return comment === undefined ? value : value.slice(0, comment).trim();
}

/** Where an item of a flow list may open a quoted scalar: at its start, blanks aside. */
const opensItem = (char: string) => char === "[" || char === "," || char === "{";

/**
 * Walks a flow list's text the way a YAML reader does: a quote opens a quoted item only at
 * the start of an item (an apostrophe inside a word such as Mom's is a letter), a double-quoted
 * item ends at an unescaped ", a single-quoted one at a ' that is not doubled.
 */
function scanFlow(text: string, visit: (index: number, quoted: boolean) => boolean | void): void {
  let quote: '"' | "'" | null = null;
  let itemStart = true;
  for (let i = 0; i < text.length; i++) {
    const char = text[i];
    if (quote === '"') {
      if (char === "\\") {
        if (visit(i, true)) return;
        i++;
      } else if (char === '"') quote = null;
      if (visit(i, true)) return;
      continue;
    }
    if (quote === "'") {
      if (char === "'" && text[i + 1] === "'") {
        if (visit(i, true)) return;
        i++;
      } else if (char === "'") quote = null;
      if (visit(i, true)) return;
      continue;
    }
    if ((char === '"' || char === "'") && itemStart) {
      quote = char;
      itemStart = false;
      if (visit(i, true)) return;
      continue;
    }
    if (opensItem(char)) itemStart = true;
    else if (!/\s/.test(char)) itemStart = false;
    if (visit(i, false)) return;
  }
}

function flowCommentStart(value: string): number | undefined {
  // Most lists hold no "#" at all: nothing to walk for.
  if (!value.includes("#")) return undefined;
  let found: number | undefined;
  scanFlow(value, (i, quoted) => {
    if (!quoted && value[i] === "#" && i > 0 && /\s/.test(value[i - 1])) found = i;
    return found !== undefined;
  });
  return found;
}

export function unquote(value: string): string {
  if (value.length >= 2 && value.startsWith('"') && value.endsWith('"')) {
    return value.slice(1, -1).replace(/\\(["\\])/g, "$1");
  }
  if (value.length >= 2 && value.startsWith("'") && value.endsWith("'")) {
    return value.slice(1, -1).replace(/''/g, "'");
  }
  return value;
}

/** A single value, or undefined when absent (also when it spans several lines). */
export function readScalar(entry: FrontMatterEntry | undefined): string | undefined {
  if (!entry) return undefined;
  for (let i = 1; i < entry.lines.length; i++) if (entry.lines[i].trim() !== "") return undefined;
  const value = firstLineValue(entry);
  return value === "" ? undefined : unquote(value);
}

export function readBoolean(entry: FrontMatterEntry | undefined): boolean {
  const value = readScalar(entry);
  return value !== undefined && /^(true|yes|on|1)$/i.test(value.trim());
}

const ISO_LIKE = /^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)?\s*(Z|[+-]\d{2}(:?\d{2})?)?$/i;

// The form the page writes every date in (`toISOString`, "2026-01-31T08:05:09.000Z"): read
// back as it is once its fields name a real moment, since parsing and printing it again would
// give the same text. Read digit by digit: a note list reads two dates per note.
const CANONICAL_SHAPE = "dddd-dd-ddTdd:dd:dd.dddZ";

function daysInMonth(year: number, month: number): number {
  if (month === 2) return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : 28;
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31;
}

function hasCanonicalShape(value: string): boolean {
  if (value.length !== CANONICAL_SHAPE.length) return false;
  for (let i = 0; i < value.length; i++) {
    const code = value.charCodeAt(i);
    const wanted = CANONICAL_SHAPE.charCodeAt(i);
    if (wanted === 100 /* d */ ? code < 48 || code > 57 : code !== wanted) return false;
  }
  return true;
}

const digitsAt = (value: string, start: number, end: number) => Number(value.slice(start, end));

function isCanonicalDate(value: string): boolean {
  if (!hasCanonicalShape(value)) return false;
  const year = digitsAt(value, 0, 4);
  const month = digitsAt(value, 5, 7);
  const day = digitsAt(value, 8, 10);
  const hour = digitsAt(value, 11, 13);
  const minute = digitsAt(value, 14, 16);
  const second = digitsAt(value, 17, 19);
  return (
    month >= 1 &&
    month <= 12 &&
    day >= 1 &&
    day <= daysInMonth(year, month) &&
    hour < 24 &&
    minute < 60 &&
    second < 60
  );
}

/** An ISO 8601 date or date-time as a UTC text with milliseconds; undefined when it does not parse. */
export function readDate(entry: FrontMatterEntry | undefined): string | undefined {
  const value = readScalar(entry)?.trim();
  if (!value) return undefined;
  if (isCanonicalDate(value)) return value;
  if (!ISO_LIKE.test(value)) return undefined;
  const time = Date.parse(value.replace(" ", "T"));
  return Number.isFinite(time) ? new Date(time).toISOString() : undefined;
}

/** The items of a flow list's inner text, split on the commas that lie outside quoted items. */
function splitOutsideQuotes(text: string): string[] {
  // Without a quote every comma lies outside quoted items.
  if (!text.includes('"') && !text.includes("'")) return text.split(",");
  const pieces: string[] = [];
  let start = 0;
  scanFlow(text, (i, quoted) => {
    if (!quoted && text[i] === ",") {
      pieces.push(text.slice(start, i));
      start = i + 1;
    }
  });
  pieces.push(text.slice(start));
  return pieces;
}

export function readTags(entry: FrontMatterEntry | undefined): string[] {
  if (!entry) return [];
  const value = firstLineValue(entry);
  if (value.startsWith("[")) {
    const end = value.lastIndexOf("]");
    const inner = value.slice(1, end > 0 ? end : undefined).trim();
    return splitOutsideQuotes(inner)
      .map((piece) => unquote(piece.trim()))
      .filter((tag) => tag !== "");
  }
  if (value !== "") return [unquote(value)];
  return entry.lines
    .slice(1)
    .map((line) => line.trim())
    .filter((line) => line.startsWith("- "))
    .map((line) => unquote(line.slice(2).trim()))
    .filter((tag) => tag !== "");
}

const NEEDS_QUOTES: RegExp[] = [
  /^$/,
  /^\s|\s$/,
  /^[-?:,[\]{}#&*!|>'"%@`]/,
  /["\\]/,
  /:\s/,
  /\s#/,
  /^(true|false|null|yes|no|on|off|~)$/i,
  /^[-+]?\d[\d_]*(\.\d+)?([eE][-+]?\d+)?$/,
];

function doubleQuoted(value: string): string {
  return `"${value.replace(/\\/g, "\\\\").replace(/"/g, '\\"')}"`;
}

export function formatYamlScalar(value: string): string {
  return NEEDS_QUOTES.some((pattern) => pattern.test(value)) ? doubleQuoted(value) : value;
}

/**
 * A flow list of tag names that reads back as the same names. Besides the scalar rules, an
 * item holding a comma, a bracket, a brace or an apostrophe is double-quoted: the first end
 * or nest the list, and a bare apostrophe is read as an opening quote by simpler readers.
 */
export function formatTagList(tags: readonly string[]): string {
  const written = tags.map((tag) => {
    const scalar = formatYamlScalar(tag);
    return scalar === tag && /[,[\]{}']/.test(tag) ? doubleQuoted(tag) : scalar;
  });
  return `[${written.join(", ")}]`;
}
