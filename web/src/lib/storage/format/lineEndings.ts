import { diffArrays } from "diff";
import type { LineEnding } from "./frontMatter";

const LINE_END = /\r\n|\n|\r/g;

// Beyond this many changed lines a diff costs more than the endings are worth.
const MAX_EDIT_LINES = 2000;

/** The lines of a text without their endings, and the ending after each (null after the last). */
function splitLines(text: string): { contents: string[]; endings: (LineEnding | null)[] } {
  const contents: string[] = [];
  const endings: (LineEnding | null)[] = [];
  let start = 0;
  for (const match of text.matchAll(LINE_END)) {
    contents.push(text.slice(start, match.index));
    endings.push(match[0] as LineEnding);
    start = match.index + match[0].length;
  }
  contents.push(text.slice(start));
  endings.push(null);
  return { contents, endings };
}

/** Whether the text ends its lines in more than one way. */
export function hasMixedEndings(text: string): boolean {
  let first: string | null = null;
  for (const [ending] of text.matchAll(LINE_END)) {
    if (first === null) first = ending;
    else if (ending !== first) return true;
  }
  return false;
}

/**
 * `edited` (LF only, as a text field holds it) with the line endings of `original`: a line the
 * edit kept keeps its own ending, a line that replaced one takes the ending of the line it
 * replaced, and a line added beyond those takes the ending of the line above it (at the top,
 * the line below). `fallback` serves only when no line has an ending to lend.
 */
export function restoreLineEndings(original: string, edited: string, fallback: LineEnding): string {
  const old = splitLines(original);
  const lines = edited.split("\n");
  const taken: (LineEnding | null)[] = new Array<LineEnding | null>(lines.length).fill(null);
  let oldAt = 0;
  let newAt = 0;
  // One hunk of changed lines: the endings of the old lines it removed, lent in order to the new ones.
  let removed: (LineEnding | null)[] = [];
  let added: number[] = [];
  const closeHunk = () => {
    added.forEach((line, i) => (taken[line] = removed[i] ?? null));
    removed = [];
    added = [];
  };
  // Lines alike at both ends are matched directly; only the changed middle is diffed.
  let head = 0;
  while (head < old.contents.length && head < lines.length && old.contents[head] === lines[head]) {
    taken[head] = old.endings[head];
    head++;
  }
  let tail = 0;
  while (
    tail < old.contents.length - head &&
    tail < lines.length - head &&
    old.contents[old.contents.length - 1 - tail] === lines[lines.length - 1 - tail]
  ) {
    taken[lines.length - 1 - tail] = old.endings[old.contents.length - 1 - tail];
    tail++;
  }
  const changes = diffArrays(
    old.contents.slice(head, old.contents.length - tail),
    lines.slice(head, lines.length - tail),
    { maxEditLength: MAX_EDIT_LINES },
  );
  // An edit that rewrote most of a long text: every line takes the ending most lines had.
  if (!changes) return edited.replaceAll("\n", fallback);
  oldAt = head;
  newAt = head;
  for (const change of changes) {
    const count = change.value.length;
    if (change.removed) {
      removed.push(...old.endings.slice(oldAt, oldAt + count));
      oldAt += count;
    } else if (change.added) {
      for (let i = 0; i < count; i++) added.push(newAt + i);
      newAt += count;
    } else {
      closeHunk();
      for (let i = 0; i < count; i++) taken[newAt + i] = old.endings[oldAt + i];
      oldAt += count;
      newAt += count;
    }
  }
  closeHunk();

  const breaks = lines.length - 1;
  const firstLent = taken.slice(0, breaks).find((ending) => ending !== null) ?? fallback;
  let previous: LineEnding | null = null;
  let text = "";
  for (let i = 0; i < lines.length; i++) {
    text += lines[i];
    if (i === breaks) break;
    const ending: LineEnding = taken[i] ?? previous ?? firstLent;
    text += ending;
    previous = ending;
  }
  return text;
}
