/** A match of the find query: character offsets into the note text, end exclusive. */
export interface MatchRange {
  start: number;
  end: number;
}

/**
 * Simple case folding of one character. Going through upper case first maps variants such as the
 * final sigma and the Kelvin sign onto the letter they fold to. A character whose folding would
 * change its length (for example "ß" -> "SS") is kept as it is, so offsets in the folded text stay
 * offsets in the original.
 */
function foldCharacter(character: string): string {
  const upper = character.toUpperCase();
  const folded = upper.length === character.length ? upper.toLowerCase() : character.toLowerCase();
  return folded.length === character.length ? folded : character;
}

const BEYOND_ASCII = /[^\t\n\r\u0020-\u007e]/;

function foldText(text: string): string {
  // In plain ASCII text only A to Z fold (to a to z): one pass over a long note does it.
  if (!BEYOND_ASCII.test(text)) return text.toLowerCase();
  let folded = "";
  for (const character of text) folded += foldCharacter(character);
  return folded;
}

const NO_MATCHES: MatchRange[] = [];

/**
 * Every non-overlapping, literal, case-insensitive occurrence of `query`, in text order. No
 * matches is always the same (empty) list, so a keystroke that finds none changes nothing.
 */
export function findMatches(text: string, query: string): MatchRange[] {
  if (query === "") return NO_MATCHES;
  const haystack = foldText(text);
  const needle = foldText(query);
  const matches: MatchRange[] = [];
  let from = 0;
  for (;;) {
    const start = haystack.indexOf(needle, from);
    if (start < 0) return matches.length === 0 ? NO_MATCHES : matches;
    matches.push({ start, end: start + needle.length });
    from = start + needle.length;
  }
}

/** The next (+1) or previous (-1) match index, wrapping around. */
export function stepMatchIndex(current: number, count: number, direction: 1 | -1): number {
  if (count === 0) return -1;
  if (current < 0 || current >= count) return direction === 1 ? 0 : count - 1;
  return (current + direction + count) % count;
}

/** The match holding `position`, else the first after it, else the first match. */
export function matchIndexAt(matches: readonly MatchRange[], position: number): number {
  if (matches.length === 0) return -1;
  const at = Math.max(0, position);
  const containing = matches.findIndex((match) => match.start <= at && match.end > at);
  if (containing >= 0) return containing;
  const after = matches.findIndex((match) => match.start >= at);
  return after >= 0 ? after : 0;
}

export function replaceMatch(
  text: string,
  match: MatchRange,
  replacement: string,
): { text: string; nextPosition: number } {
  return {
    text: text.slice(0, match.start) + replacement + text.slice(match.end),
    nextPosition: match.start + replacement.length,
  };
}

export function replaceAllMatches(
  text: string,
  matches: readonly MatchRange[],
  replacement: string,
): { text: string; count: number } {
  if (matches.length === 0) return { text, count: 0 };
  let result = "";
  let from = 0;
  for (const match of matches) {
    result += text.slice(from, match.start) + replacement;
    from = match.end;
  }
  return { text: result + text.slice(from), count: matches.length };
}
