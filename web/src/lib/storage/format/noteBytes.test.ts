import { describe, expect, it } from "vitest";
import { decodeNoteBytes } from "./noteBytes";

const utf16le = (text: string, bom = false) => {
  const bytes = [...(bom ? [0xff, 0xfe] : [])];
  for (const char of text) bytes.push(char.charCodeAt(0) & 0xff, char.charCodeAt(0) >> 8);
  return new Uint8Array(bytes);
};
const utf8 = (text: string) => new TextEncoder().encode(text);

describe("a note file's bytes as text", () => {
  const cases: [string, Uint8Array, string | null, boolean][] = [
    ["ASCII", utf8("plan\n"), "plan\n", false],
    ["UTF-8 beyond ASCII", utf8("Café – 漢字 🎉\n"), "Café – 漢字 🎉\n", false],
    ["UTF-8 with a byte order mark, kept", utf8("\uFEFFplan"), "\uFEFFplan", false],
    ["empty", new Uint8Array(), "", false],
    ["UTF-16LE without a byte order mark (valid UTF-8, but NULs)", utf16le("plan\n"), null, true],
    ["UTF-16LE with a byte order mark", utf16le("plan", true), null, true],
    ["one NUL inside UTF-8 text", utf8("plan\u0000text"), "plan\u0000text", true],
    ["Latin-1 é", new Uint8Array([0x63, 0x61, 0x66, 0xe9]), "caf\uFFFD", true],
    ["UTF-8 with a bad byte", new Uint8Array([0x61, 0xff, 0x62]), "a\uFFFDb", true],
  ];
  it.each(cases)("%s", (_, bytes, text, lossy) => {
    const decoded = decodeNoteBytes(bytes);
    if (text !== null) expect(decoded.text).toBe(text);
    expect(decoded.lossy === true).toBe(lossy);
  });
});
