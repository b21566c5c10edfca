/** The one stretch where two texts differ: `before`'s [from, to) becomes `insert`. */
export interface ChangedSpan {
  from: number;
  to: number;
  insert: string;
}

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;
const isLowSurrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff;

/** The smallest span that turns `before` into `after`, never splitting a surrogate pair. */
export function changedSpan(before: string, after: string): ChangedSpan {
  const shorter = Math.min(before.length, after.length);
  let from = 0;
  while (from < shorter && before[from] === after[from]) from++;
  if (from > 0 && from < before.length && isHighSurrogate(before.charCodeAt(from - 1))) from--;
  let tail = 0;
  while (tail < shorter - from && before[before.length - 1 - tail] === after[after.length - 1 - tail]) tail++;
  if (tail > 0 && tail < before.length - from && isLowSurrogate(before.charCodeAt(before.length - tail)))
    tail--;
  return { from, to: before.length - tail, insert: after.slice(from, after.length - tail) };
}

/**
 * Turns the field's text into `after` through the field's own editing, as if typed, so its undo
 * history keeps the change (Ctrl+Z and Edit > Undo take it back). The field fires its input event
 * as for typing. The focus returns to where it was unless `keepFocus`. Returns false when the
 * engine would not edit (a read-only field, or no editing command), leaving the text as it was.
 */
export function editThroughField(
  area: HTMLTextAreaElement | null,
  after: string,
  keepFocus = false,
): boolean {
  if (!area || area.readOnly || area.disabled) return false;
  const before = area.value;
  if (before === after) return true;
  const { from, to, insert } = changedSpan(before, after);
  const previous = document.activeElement;
  area.focus({ preventScroll: true });
  area.setSelectionRange(from, to);
  let edited = false;
  try {
    edited =
      insert === "" ? document.execCommand("delete") : document.execCommand("insertText", false, insert);
  } catch {
    edited = false;
  }
  if (!keepFocus && previous instanceof HTMLElement && previous !== area)
    previous.focus({ preventScroll: true });
  return edited && area.value === after;
}
