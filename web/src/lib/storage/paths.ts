// Page paths are root-relative: a list of names, or a note label split on "/".

export class InvalidPathError extends Error {
  constructor(segments: readonly string[]) {
    super(
      `"${segments.join("/")}" is not a valid path: names may not be empty, ".", ".." or hold a NUL character.`,
    );
    this.name = "InvalidPathError";
  }
}

export function splitLabel(label: string): string[] {
  return label.split("/").filter((piece) => piece !== "");
}

/** Refuses names that would leave the named place or mean another one. */
export function checkSegments(segments: readonly string[]): readonly string[] {
  for (const segment of segments) {
    if (segment === "" || segment === "." || segment === ".." || segment.includes("\0")) {
      throw new InvalidPathError(segments);
    }
  }
  return segments;
}

export function labelSegments(label: string): readonly string[] {
  return checkSegments(splitLabel(label));
}

// Desktop labels carry each byte of a file name that is not UTF-8 as a private-use
// character (U+10FE80 to U+10FEFF), so that the label leads back to exactly that file.
// People see U+FFFD there, as in the native side's messages.
const ESCAPED_BYTE = /[\u{10FE80}-\u{10FEFF}]/gu;

/** A label or a name as people read it: escaped bytes shown as U+FFFD. */
export function readableName(text: string): string {
  // Every escaped byte is written with the high surrogate U+DBFF: a text without one has none.
  return text.includes("\uDBFF") ? text.replace(ESCAPED_BYTE, "\uFFFD") : text;
}

export const MARKDOWN_NAME = /\.(md|markdown)$/i;

export function isMarkdownName(name: string): boolean {
  return MARKDOWN_NAME.test(name);
}

export function parentLabel(label: string): string {
  // A label as the scan gives it has no empty name: its parent is everything before the last "/".
  if (!label.startsWith("/") && !label.endsWith("/") && !label.includes("//")) {
    const slash = label.lastIndexOf("/");
    return slash < 0 ? "" : label.slice(0, slash);
  }
  const segments = splitLabel(label);
  return segments.slice(0, -1).join("/");
}

export function joinLabel(folder: string, name: string): string {
  return folder ? `${folder}/${name}` : name;
}
