// A time of day as a person types it into a text field: "1346", "930", "9:30", "13.46",
// "2:30 pm". The native time field of the desktop's web view keeps every digit in the
// hours (so "1346" became 23:00) and leaves "--:00" behind when half cleared, which is
// why the dialogs read the typed text themselves.

/** What a typed time reads as: "HH:mm", or "" for a field left (or half) cleared. */
export type TypedTime = { readable: true; value: string } | { readable: false };

const CLEARED = /^[-\s]*(?:[:.][-\s\d]*)?$/;
const COMPACT = /^(\d{1,4})$/;
const SEPARATED = /^(\d{1,2})[:.](\d{2})$/;
const MERIDIEM = /^(.*?)\s*([ap])\.?(?:m\.?)?$/;

const pad = (value: number) => String(value).padStart(2, "0");

function splitDigits(text: string): [string, string] | null {
  const compact = COMPACT.exec(text);
  if (compact) {
    const digits = compact[1];
    // One or two digits are the hour; three or four end with the minutes.
    return digits.length <= 2 ? [digits, "00"] : [digits.slice(0, -2), digits.slice(-2)];
  }
  const separated = SEPARATED.exec(text);
  return separated ? [separated[1], separated[2]] : null;
}

function clockHour(hour: number, meridiem: string | undefined): number | null {
  if (meridiem === undefined) return hour <= 23 ? hour : null;
  if (hour < 1 || hour > 12) return null;
  return (hour % 12) + (meridiem === "p" ? 12 : 0);
}

/** Reads a typed time; blank, or with the hours cleared away, reads as no time. */
export function readTypedTime(typed: string): TypedTime {
  const text = typed.trim().toLowerCase();
  // "--:00" with the hours gone (or a field emptied) is a cleared field, not a bad one.
  if (CLEARED.test(text)) return { readable: true, value: "" };
  const meridiem = MERIDIEM.exec(text);
  const clock = meridiem ? meridiem[1] : text;
  const parts = splitDigits(clock.trim());
  if (!parts) return { readable: false };
  const hour = clockHour(Number(parts[0]), meridiem?.[2]);
  const minute = Number(parts[1]);
  if (hour === null || minute > 59) return { readable: false };
  return { readable: true, value: `${pad(hour)}:${pad(minute)}` };
}

/** The message shown beside a time field whose text cannot be read. */
export const unreadableTimeMessage = (typed: string) =>
  `"${typed.trim()}" is not a time Plumea can read. Type it as HH:MM, such as 13:46.`;
