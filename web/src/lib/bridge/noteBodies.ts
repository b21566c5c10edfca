import type { NoteBatchEntry } from "./types";

// The notes' bodies as the program's body fetch frames them, notes in the asked order:
//   {"revision":"…","bytes":N}\n then exactly N bytes of UTF-8 text ("lossy":true when so)
//   {"error":"…"}\n             then nothing
// Bodies are cut by byte counts before they are decoded, so a character never splits.

const NEWLINE = 0x0a;

type Header = { revision: string; bytes: number; lossy?: true } | { error: string };

function readHeader(line: string, index: number): Header {
  let value: unknown;
  try {
    value = JSON.parse(line);
  } catch {
    throw new Error(`The notes' bodies could not be read: note ${index + 1} has no valid header.`);
  }
  if (typeof value === "object" && value !== null) {
    const header = value as Record<string, unknown>;
    if (typeof header.error === "string") return { error: header.error };
    if (
      typeof header.revision === "string" &&
      typeof header.bytes === "number" &&
      Number.isSafeInteger(header.bytes) &&
      header.bytes >= 0
    ) {
      return header.lossy === true
        ? { revision: header.revision, bytes: header.bytes, lossy: true }
        : { revision: header.revision, bytes: header.bytes };
    }
  }
  throw new Error(`The notes' bodies could not be read: note ${index + 1} has no valid header.`);
}

/**
 * The entries of a body fetch, shaped as `readWorkspaceNotes` answers. Throws on a stream
 * that ends inside a note or holds something other than frames.
 */
export function parseNoteBodies(bytes: Uint8Array): NoteBatchEntry[] {
  // A note's byte-order mark is part of its text (the batch read keeps it, and a save
  // writes it back); the decoder would drop it by default.
  const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
  const entries: NoteBatchEntry[] = [];
  let at = 0;
  while (at < bytes.length) {
    const index = entries.length;
    const end = bytes.indexOf(NEWLINE, at);
    if (end < 0) {
      throw new Error(`The notes' bodies ended early: note ${index + 1} has no complete header.`);
    }
    const header = readHeader(decoder.decode(bytes.subarray(at, end)), index);
    at = end + 1;
    if ("error" in header) {
      entries.push({ error: header.error });
      continue;
    }
    if (at + header.bytes > bytes.length) {
      throw new Error(
        `The notes' bodies ended early: note ${index + 1} has ${bytes.length - at} of its ${header.bytes} bytes.`,
      );
    }
    const text = decoder.decode(bytes.subarray(at, at + header.bytes));
    at += header.bytes;
    entries.push(
      header.lossy ? { text, revision: header.revision, lossy: true } : { text, revision: header.revision },
    );
  }
  return entries;
}
