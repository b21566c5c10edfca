import { describe, expect, it } from "vitest";
import { seededRandom } from "@/testing/seededRandom";
import { similarityTokens } from "./similarity";
import { forEachSimilarityToken } from "./similarityScan";
import { TOKEN_PIECES as PIECES } from "./tokenPieces";

const scanned = (title: string, content: string) => {
  const tokens: string[] = [];
  forEachSimilarityToken({ title, content }, (token) => tokens.push(token));
  return tokens;
};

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
