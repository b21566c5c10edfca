// Control characters are unsafe in file names on every common system.
// eslint-disable-next-line no-control-regex
const UNSAFE_CHARACTERS = /[\\/:*?"<>|\u0000-\u001F\u007F]/g;
const RESERVED_DEVICE = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])$/i;
const MAX_NAME_LENGTH = 120;
const MARKDOWN_ENDING = /\.(md|markdown)$/i;

/** At most `limit` UTF-16 code units, never ending inside a surrogate pair. */
function cutAtCodePoint(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const last = text.charCodeAt(limit - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? limit - 1 : limit);
}

/** Trailing dots and spaces, then leading ones: a name never hides as a dot file or ends oddly. */
const trimEnds = (name: string) => name.replace(/[. ]+$/, "").replace(/^[. ]+/, "");

/** A title as a file name (without extension) that every common file system accepts. */
export function noteFileName(title: string): string {
  let name = title.replace(UNSAFE_CHARACTERS, " ").replace(/\s+/g, " ").trim();
  // A typed Markdown ending is the extension the name gets anyway.
  name = trimEnds(trimEnds(name).replace(MARKDOWN_ENDING, ""));
  if (name.length > MAX_NAME_LENGTH) name = trimEnds(cutAtCodePoint(name, MAX_NAME_LENGTH));
  if (name === "") return "Untitled";
  return RESERVED_DEVICE.test(name) ? `${name} note` : name;
}

function candidate(folder: string, fileName: string, n: number): string {
  const base = n === 1 ? fileName : `${fileName} ${n}`;
  return folder ? `${folder}/${base}.md` : `${base}.md`;
}

function firstFree(folder: string, title: string, taken: Set<string>): string {
  const fileName = noteFileName(title);
  for (let n = 1; ; n++) {
    const path = candidate(folder, fileName, n);
    if (!taken.has(path.toLowerCase())) return path;
  }
}

/** The first free path for a title in a folder, comparing paths without letter case. */
export function uniqueNotePath(folder: string, title: string, existing: Iterable<string>): string {
  return firstFree(folder, title, new Set([...existing].map((path) => path.toLowerCase())));
}

/** Free paths for several titles; each result counts as taken for the next. */
export function uniqueNotePaths(
  folder: string,
  titles: readonly string[],
  existing: Iterable<string>,
): string[] {
  const taken = new Set([...existing].map((path) => path.toLowerCase()));
  return titles.map((title) => {
    const path = firstFree(folder, title, taken);
    taken.add(path.toLowerCase());
    return path;
  });
}

/**
 * The first free path in a folder for a file that keeps its own name (a note moved without a
 * new title): the name itself, else the name with " 2", " 3" and so on before its extension.
 */
export function uniqueNamePath(folder: string, fileName: string, existing: Iterable<string>): string {
  const taken = new Set([...existing].map((path) => path.toLowerCase()));
  const ending = MARKDOWN_ENDING.exec(fileName);
  const stem = ending ? fileName.slice(0, ending.index) : fileName;
  const extension = ending ? ending[0] : "";
  for (let n = 1; ; n++) {
    const name = n === 1 ? fileName : `${stem} ${n}${extension}`;
    const path = folder ? `${folder}/${name}` : name;
    if (!taken.has(path.toLowerCase())) return path;
  }
}
