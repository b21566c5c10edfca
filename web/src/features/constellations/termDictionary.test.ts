import { describe, expect, it } from "vitest";
import { seededRandom } from "@/testing/seededRandom";
import { TermDictionary } from "./allPairs";
import { similarityTokens } from "./similarity";
import { TOKEN_PIECES } from "./tokenPieces";

/** The reference: ids given to tokens in the order they are first met, counted per note. */
function referenceDictionary() {
  const ids = new Map<string, number>();
  return (note: { title: string; content: string }) => {
    const counts = new Map<number, number>();
    const tokens = similarityTokens(note);
    for (const token of tokens) {
      if (!ids.has(token)) ids.set(token, ids.size);
      const id = ids.get(token)!;
      counts.set(id, (counts.get(id) ?? 0) + 1);
    }
    return { terms: [...counts.keys()], counts: [...counts.values()], total: tokens.length };
  };
}

function expectSameTerms(notes: { title: string; content: string }[]) {
  const dictionary = new TermDictionary();
  const reference = referenceDictionary();
  for (const note of notes) {
    const got = dictionary.tokenise(note);
    expect(
      { terms: [...got.terms], counts: [...got.counts], total: got.total },
      JSON.stringify(note),
    ).toEqual(reference(note));
  }
}

describe("the term dictionary", () => {
  it("gives the reference tokeniser's terms and counts over seeded texts, one dictionary for all", () => {
    const random = seededRandom(32);
    const piece = () => TOKEN_PIECES[Math.floor(random() * TOKEN_PIECES.length)];
    expectSameTerms(
      Array.from({ length: 2000 }, () => ({
        title: Array.from({ length: Math.floor(random() * 4) }, piece).join(""),
        content: Array.from({ length: Math.floor(random() * 40) }, piece).join(" "),
      })),
    );
  });

  it("keeps thousands of different words apart as its table grows, stop words never counted", () => {
    const random = seededRandom(7);
    const letters = "abcdefghijklmnopqrstuvwxyz0123456789_";
    const word = () =>
      Array.from(
        { length: 3 + Math.floor(random() * 3) },
        () => letters[Math.floor(random() * letters.length)],
      ).join("");
    const vocabulary = Array.from({ length: 20000 }, word);
    expectSameTerms(
      Array.from({ length: 300 }, () => ({
        title: "The",
        content:
          Array.from({ length: 200 }, () => vocabulary[Math.floor(random() * vocabulary.length)]).join(" ") +
          " and from",
      })),
    );
  });

  it.each([
    ["", ""],
    ["Zebra", "crossing"],
    ["", "an ox is at the barn with them"],
    ["", "İstanbul ﬁle café"],
    ["abc", "abc ABC abcd ab"],
  ])("agrees on %j %j", (title, content) => expectSameTerms([{ title, content }]));
});
