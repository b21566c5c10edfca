const strictUtf8 = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });
const lossyUtf8 = new TextDecoder("utf-8", { ignoreBOM: true });

/**
 * A note file's bytes as text, its byte order mark kept. `lossy` when they are not UTF-8 text:
 * bytes that do not decode (then U+FFFD stands in their place), or a NUL byte, which UTF-8 text
 * never holds but UTF-16 without a byte order mark does in every ASCII character. Such a note is
 * shown read-only, since writing its text back would ruin the file.
 */
export function decodeNoteBytes(bytes: Uint8Array): { text: string; lossy?: true } {
  try {
    const text = strictUtf8.decode(bytes);
    return bytes.includes(0) ? { text, lossy: true } : { text };
  } catch {
    return { text: lossyUtf8.decode(bytes), lossy: true };
  }
}
