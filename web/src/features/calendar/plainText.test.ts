import { expect, it } from "vitest";
import { PLAIN_TEXT_SOURCE_LIMIT, plainTextOf } from "./plainText";

it.each([
  ["**Bold** and [link](x)", "Bold and link"],
  ["# Title\n\nFirst paragraph.\n\nSecond.", "Title First paragraph. Second."],
  ["- one\n- two\n  - nested", "one two nested"],
  ["1. first\n2. second", "first second"],
  ["> quoted *text*", "quoted text"],
  ["Use `npm run build` now", "Use npm run build now"],
  ["![a cat](cat.png) on a mat", "a cat on a mat"],
  ["before <span style='x'>inside</span> after", "before inside after"],
  ["<div>\nblock html\n</div>\n\nText", "Text"],
  ["~~gone~~ and kept", "gone and kept"],
  ["- [x] done\n- [ ] open", "done open"],
  ["| a | b |\n| - | - |\n| 1 | 2 |", "a b 1 2"],
  ["```js\nconst x = 1;\n```\nafter", "const x = 1; after"],
  ["line one  \nline two", "line one line two"],
  ["[ref link][r]\n\n[r]: https://example.com", "ref link"],
  ["https://example.com plain", "https://example.com plain"],
  ["", ""],
  ["   \n\n  ", ""],
  ["Emoji 😀 stays", "Emoji 😀 stays"],
])("%j reads as %j", (markdown, text) => {
  expect(plainTextOf(markdown)).toBe(text);
});

it("reads only the start of a very long note", () => {
  const text = plainTextOf("word ".repeat(PLAIN_TEXT_SOURCE_LIMIT));
  expect(text.length).toBeLessThanOrEqual(PLAIN_TEXT_SOURCE_LIMIT);
  expect(text.startsWith("word word")).toBe(true);
});
