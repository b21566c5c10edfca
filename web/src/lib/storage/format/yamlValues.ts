import { withoutEnding, type FrontMatterEntry } from "./frontMatter";

// A deliberately small reading of YAML: single-line scalars and flow or block
// lists of tags, which is all the page manages.

/** The text after the key's colon, trimmed, with a trailing comment cut unless it is quoted. */
export function firstLineValue(entry: FrontMatterEntry): string {
  const line = withoutEnding(entry.lines[0]);
  let value = line.slice(line.indexOf(":") + 1).trim();
  if (!value.startsWith('"') && !value.startsWith("'")) {
    const comment = /\s#/.exec(value);
    if (comment) value = value.slice(0, comment.index).trim();
  }
  return value;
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
  if (entry.lines.slice(1).some((line) => line.trim() !== "")) return undefined;
  const value = firstLineValue(entry);
  return value === "" ? undefined : unquote(value);
}

export function readBoolean(entry: FrontMatterEntry | undefined): boolean {
  const value = readScalar(entry);
  return value !== undefined && /^(true|yes|on|1)$/i.test(value.trim());
}

const ISO_LIKE = /^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)?\s*(Z|[+-]\d{2}(:?\d{2})?)?$/i;

/** An ISO 8601 date or date-time as a UTC text with milliseconds; undefined when it does not parse. */
export function readDate(entry: FrontMatterEntry | undefined): string | undefined {
  const value = readScalar(entry)?.trim();
  if (!value || !ISO_LIKE.test(value)) return undefined;
  const time = Date.parse(value.replace(" ", "T"));
  return Number.isFinite(time) ? new Date(time).toISOString() : undefined;
}

function splitOutsideQuotes(text: string): string[] {
  const pieces: string[] = [];
  let current = "";
  let quote: '"' | "'" | null = null;
  for (let i = 0; i < text.length; i++) {
    const char = text[i];
    if (quote === '"' && char === "\\" && i + 1 < text.length) {
      current += char + text[++i];
      continue;
    }
    if (quote) {
      if (char === quote) quote = null;
    } else if (char === '"' || char === "'") {
      quote = char;
    } else if (char === ",") {
      pieces.push(current);
      current = "";
      continue;
    }
    current += char;
  }
  pieces.push(current);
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

export function formatTagList(tags: readonly string[]): string {
  const written = tags.map((tag) => {
    const scalar = formatYamlScalar(tag);
    return scalar === tag && /[,[\]{}]/.test(tag) ? doubleQuoted(tag) : scalar;
  });
  return `[${written.join(", ")}]`;
}
