import { describe, expect, it } from "vitest";
import { seededRandom } from "@/testing/seededRandom";
import { similarityTokens } from "./similarity";
import { forEachSimilarityToken } from "./similarityScan";

const scanned = (title: string, content: string) => {
  const tokens: string[] = [];
  forEachSimilarityToken({ title, content }, (token) => tokens.push(token));
  return tokens;
};

// Pieces the tokeniser has to get right: letters that change length or leave ASCII when
// lower-cased, white space outside ASCII, surrogate pairs, stop words, punctuation.
const PIECES = [
  "a",
  "Z",
  "q",
  "7",
  "_",
  " ",
  "\t",
  "\n",
  "\r\n",
  "\u00a0",
  "\u2028",
  "\ufeff",
  "\u3000",
  "-",
  ".",
  "'",
  "é",
  "İ",
  "ß",
  "K",
  "Σ",
  "ς",
  "😀",
  "日本",
  "the",
  "THE",
  "From",
  "abc",
  "ABC",
  "x_y",
  "12",
  "123",
  "rocket",
  "Rocket!",
  "\u0130stanbul",
  "ﬁle",
];

describe("the token scan", () => {
  it("visits exactly the tokens of the reference tokeniser on seeded texts", () => {
    const random = seededRandom(26);
    for (let round = 0; round < 3000; round++) {
      const piece = () => PIECES[Math.floor(random() * PIECES.length)];
      const title = Array.from({ length: Math.floor(random() * 4) }, piece).join("");
      const content = Array.from({ length: Math.floor(random() * 40) }, piece).join("");
      expect(scanned(title, content), JSON.stringify({ title, content })).toEqual(
        similarityTokens({ title, content }),
      );
    }
  });

  it.each([
    ["", ""],
    ["Zebra", "crossing"],
    ["", "an ox is at the barn with them"],
    ["", "well-known snake_case: yes!"],
    ["", "İstanbul ﬁle café"],
  ])("agrees on %j %j", (title, content) => {
    expect(scanned(title, content)).toEqual(similarityTokens({ title, content }));
  });
});
