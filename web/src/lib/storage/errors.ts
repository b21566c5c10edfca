/** A note changed on disk since the page read it. */
export class NoteConflictError extends Error {
  readonly path: string;

  constructor(path: string) {
    super(`${path} changed outside Plumea since it was opened.`);
    this.name = "NoteConflictError";
    this.path = path;
  }
}

/** A note was removed on disk since the page read it; nothing was written. */
export class NoteRemovedError extends Error {
  readonly path: string;

  constructor(path: string) {
    super(`${path} was removed outside Plumea since it was opened.`);
    this.name = "NoteRemovedError";
    this.path = path;
  }
}

/** A note could not move to a label because a file is there already; nothing was moved. */
export class NoteTargetTakenError extends Error {
  readonly path: string;

  constructor(path: string) {
    super(`${path} already exists.`);
    this.name = "NoteTargetTakenError";
    this.path = path;
  }
}

export function isNoteTargetTakenError(value: unknown): value is NoteTargetTakenError {
  return value instanceof Error && value.name === "NoteTargetTakenError";
}

/** A page data file changed on disk since it was read for a write: read it again and merge. */
export class DataFileChangedError extends Error {
  readonly path: string;

  constructor(path: string, message: string) {
    super(message);
    this.name = "DataFileChangedError";
    this.path = path;
  }
}

export function isDataFileChangedError(value: unknown): value is DataFileChangedError {
  return value instanceof Error && value.name === "DataFileChangedError";
}

export function isNoteRemovedError(value: unknown): value is NoteRemovedError {
  return value instanceof Error && value.name === "NoteRemovedError";
}

export function isNoteConflictError(value: unknown): value is NoteConflictError {
  return value instanceof Error && value.name === "NoteConflictError";
}

/** A rejection as text: the shell and the workspace commands reject with plain strings. */
export function errorText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value instanceof Error) return value.message;
  if (
    typeof value === "object" &&
    value !== null &&
    typeof (value as { message?: unknown }).message === "string"
  ) {
    return (value as { message: string }).message;
  }
  return String(value);
}

/** The message of an error object, or the fixed text of the caller's place for anything else. */
export function messageOr(value: unknown, fixed: string): string {
  if (value instanceof Error && value.message) return value.message;
  if (typeof value === "object" && value !== null) {
    const message = (value as { message?: unknown }).message;
    if (typeof message === "string" && message) return message;
  }
  return fixed;
}

export function isAbortError(value: unknown): boolean {
  return typeof value === "object" && value !== null && (value as { name?: unknown }).name === "AbortError";
}

export function isNotFoundError(value: unknown): boolean {
  return (
    typeof value === "object" &&
    value !== null &&
    ((value as { name?: unknown }).name === "NotFoundError" ||
      (value as { name?: unknown }).name === "TypeMismatchError")
  );
}
