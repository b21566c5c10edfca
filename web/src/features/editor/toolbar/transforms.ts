/** The text area's text with its selection [start, end). */
export interface TextEdit {
  text: string;
  start: number;
  end: number;
}

export type BlockStyle = "paragraph" | "heading1" | "heading2" | "heading3" | "bullets" | "numbers" | "quote";

/** Puts the selection (or the placeholder) between `open` and `close` and selects it. */
export function wrapSelection(edit: TextEdit, open: string, close: string, placeholder: string): TextEdit {
  const selected = edit.text.slice(edit.start, edit.end);
  const inner = selected === "" ? placeholder : selected;
  const start = edit.start + open.length;
  return {
    text: edit.text.slice(0, edit.start) + open + inner + close + edit.text.slice(edit.end),
    start,
    end: start + inner.length,
  };
}

/** Replaces the selection with `insert`; `selectFrom`/`selectTo` are offsets inside `insert`. */
function replaceSelection(edit: TextEdit, insert: string, selectFrom: number, selectTo: number): TextEdit {
  return {
    text: edit.text.slice(0, edit.start) + insert + edit.text.slice(edit.end),
    start: edit.start + selectFrom,
    end: edit.start + selectTo,
  };
}

const HEADING_MARKER = /^ {0,3}#{1,6}\s+/;
const BULLET_MARKER = /^ {0,3}[-*+]\s+/;
const ORDERED_MARKER = /^\s*\d+\.\s+/;
const QUOTE_MARKER = /^ {0,3}> ?/;

/** Removes a line's block markers, each kind at most once and in this order. */
export function stripBlockMarker(line: string): string {
  return [HEADING_MARKER, BULLET_MARKER, ORDERED_MARKER, QUOTE_MARKER].reduce(
    (rest, marker) => rest.replace(marker, ""),
    line,
  );
}

const isBlank = (line: string) => line.trim() === "";

function rewriteLines(lines: string[], style: BlockStyle): string[] {
  switch (style) {
    case "paragraph":
      return lines.map((line) => stripBlockMarker(line).trimStart());
    case "heading1":
    case "heading2":
    case "heading3": {
      const hashes = "#".repeat(Number(style.slice(-1)));
      return lines.map((line) => {
        const stripped = stripBlockMarker(line);
        return isBlank(stripped) ? stripped : `${hashes} ${stripped.trimStart()}`;
      });
    }
    case "bullets":
      return lines.map((line) => (isBlank(line) ? line : `- ${stripBlockMarker(line).trimStart()}`));
    case "numbers": {
      let count = 0;
      return lines.map((line) =>
        isBlank(line) ? line : `${++count}. ${stripBlockMarker(line).trimStart()}`,
      );
    }
    case "quote":
      return lines.map((line) => {
        const trimmed = line.trimStart();
        return trimmed === "" ? "" : `> ${trimmed.replace(/^> ?/, "")}`;
      });
  }
}

/** Rewrites every line the selection touches and selects the rewritten block. */
export function changeBlock(edit: TextEdit, style: BlockStyle): TextEdit {
  // lastIndexOf treats a negative start as 0 and would find a line break at offset 0.
  const blockStart = edit.start === 0 ? 0 : edit.text.lastIndexOf("\n", edit.start - 1) + 1;
  const lineBreak = edit.text.indexOf("\n", edit.end);
  const blockEnd = lineBreak < 0 ? edit.text.length : lineBreak;
  const block = rewriteLines(edit.text.slice(blockStart, blockEnd).split("\n"), style).join("\n");
  return {
    text: edit.text.slice(0, blockStart) + block + edit.text.slice(blockEnd),
    start: blockStart,
    end: blockStart + block.length,
  };
}

/** A fenced code block around the selection (or "code snippet"), with the code selected. */
export function insertCodeBlock(edit: TextEdit, language: string | null): TextEdit {
  const selected = edit.text.slice(edit.start, edit.end);
  const code = selected === "" ? "code snippet" : selected;
  const head = `\n\n\`\`\`${(language ?? "").trim()}\n`;
  return replaceSelection(edit, `${head}${code}\n\`\`\`\n\n`, head.length, head.length + code.length);
}

export function insertLink(edit: TextEdit, url: string): TextEdit {
  return wrapSelection(edit, "[", `](${url})`, "link text");
}

/** Replaces the selection with an image and puts the caret after it. */
export function insertImage(edit: TextEdit, url: string, alt: string | null): TextEdit {
  const markup = `![${alt ? alt : "image"}](${url})`;
  return replaceSelection(edit, markup, markup.length, markup.length);
}

export interface ColorChoice {
  name: string;
  value: string;
}

export const TEXT_COLORS: readonly ColorChoice[] = [
  { name: "Red", value: "#ef4444" },
  { name: "Orange", value: "#f97316" },
  { name: "Yellow", value: "#facc15" },
  { name: "Green", value: "#22c55e" },
  { name: "Blue", value: "#3b82f6" },
  { name: "Purple", value: "#a855f7" },
  { name: "Pink", value: "#ec4899" },
  { name: "Gray", value: "#64748b" },
];

export const HIGHLIGHT_COLORS: readonly ColorChoice[] = [
  { name: "Lemon", value: "#fef08a" },
  { name: "Mint", value: "#bbf7d0" },
  { name: "Sky", value: "#bae6fd" },
  { name: "Lavender", value: "#ddd6fe" },
  { name: "Rose", value: "#fecdd3" },
];

export type InlineStyle = "bold" | "italic" | "underline" | "strikethrough" | "code";

const INLINE_WRAPS: Record<InlineStyle, [string, string, string]> = {
  bold: ["**", "**", "bold text"],
  italic: ["*", "*", "italic text"],
  underline: ["<u>", "</u>", "underlined text"],
  strikethrough: ["~~", "~~", "strikethrough"],
  code: ["`", "`", "code"],
};

export function applyInlineStyle(edit: TextEdit, style: InlineStyle): TextEdit {
  const [open, close, placeholder] = INLINE_WRAPS[style];
  return wrapSelection(edit, open, close, placeholder);
}

export function applyTextColor(edit: TextEdit, value: string): TextEdit {
  return wrapSelection(edit, `<span style="color: ${value}">`, "</span>", "colored text");
}

export function applyHighlight(edit: TextEdit, value: string): TextEdit {
  return wrapSelection(edit, `<mark style="background-color: ${value}">`, "</mark>", "highlight");
}
