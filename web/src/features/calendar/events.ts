import { format, isSameDay } from "date-fns";
import type { Note } from "@/lib/storage";
import { plainTextOf } from "./plainText";

export const UPCOMING_COUNT = 5;
export const EXCERPT_LENGTH = 100;

/** The instant of a note's creation, or null when its `createdAt` is not a valid instant. */
export function eventTime(note: Pick<Note, "createdAt">): Date | null {
  const millis = typeof note.createdAt === "string" ? Date.parse(note.createdAt) : NaN;
  return Number.isNaN(millis) ? null : new Date(millis);
}

/** The notes created on the given local day, in the store's order. */
export function eventsOnDay<T extends Pick<Note, "createdAt">>(notes: readonly T[], day: Date): T[] {
  return notes.filter((note) => {
    const time = eventTime(note);
    return time !== null && isSameDay(time, day);
  });
}

/** The first few notes created at or after `now`, earliest first. */
export function upcomingEvents<T extends Pick<Note, "createdAt">>(notes: readonly T[], now: Date): T[] {
  return notes
    .map((note) => ({ note, time: eventTime(note) }))
    .filter((entry): entry is { note: T; time: Date } => entry.time !== null && entry.time >= now)
    .sort((a, b) => a.time.getTime() - b.time.getTime())
    .slice(0, UPCOMING_COUNT)
    .map((entry) => entry.note);
}

const part = (text: string | undefined): number => {
  const value = Number.parseInt(text ?? "", 10);
  return Number.isNaN(value) ? 0 : value;
};

/** The day at the time field's hour and minute (each 0 when missing), local time, as ISO UTC text. */
export function eventInstant(day: Date, time: string): string {
  const cut = time.indexOf(":");
  const hour = part(cut < 0 ? time : time.slice(0, cut));
  const minute = part(cut < 0 ? undefined : time.slice(cut + 1));
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), hour, minute, 0, 0).toISOString();
}

/** A note's local creation time as "HH:mm" for the time field. */
export function timeField(note: Pick<Note, "createdAt">): string {
  const time = eventTime(note);
  return time ? format(time, "HH:mm") : "";
}

/** A day held as that day at noon in local time. */
export function noonOf(day: Date): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), 12, 0, 0, 0);
}

/** The first characters of a note's plain text; a character outside the BMP is never cut in two. */
export function excerpt(content: string): string {
  const text = plainTextOf(content);
  if (text.length <= EXCERPT_LENGTH) return text;
  const end = /[\uD800-\uDBFF]/.test(text[EXCERPT_LENGTH - 1]) ? EXCERPT_LENGTH - 1 : EXCERPT_LENGTH;
  return text.slice(0, end);
}
