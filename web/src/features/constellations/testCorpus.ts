// Seeded note corpora for the similarity tests.
import { seededRandom } from "@/testing/seededRandom";
import { noteSimilarityMatrix } from "./similarity";

export interface TestNote {
  id: string;
  title: string;
  content: string;
}

const SMALL_VOCABULARY = (
  "alpha beta gamma delta plan idea meeting project draft review notes garden travel " +
  "budget reading music recipe design research code release sprint goal habit health " +
  "family friend letter journal summary question answer chapter outline task list " +
  "morning evening weekend market river mountain city library coffee tea book film"
).split(" ");

const NON_ASCII = ["café", "crème", "naïve", "Übung", "größe", "пример", "日本語", "emoji😀tag", "façade"];

function largeVocabulary(random: () => number, size: number): string[] {
  const letters = "abcdefghijklmnopqrstuvwxyz0123456789_";
  return Array.from({ length: size }, () => {
    let word = "";
    const length = 3 + Math.floor(random() * 7);
    for (let k = 0; k < length; k++) word += letters[Math.floor(random() * letters.length)];
    return word;
  });
}

export interface CorpusShape {
  vocabulary: "small" | "large";
  notes: number;
  /** Notes of hundreds of words with a number of their own in the title, as generated workspaces have. */
  long?: boolean;
}

/**
 * Notes grouped around a few topics, so the similarities spread from 0 to 1 and every
 * threshold keeps some pairs; mixed with the odd notes the tokeniser has to get right.
 */
export function corpus(seed: number, shape: CorpusShape): TestNote[] {
  const random = seededRandom(seed);
  const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)];
  const vocabulary = shape.vocabulary === "small" ? SMALL_VOCABULARY : largeVocabulary(random, 3000);
  const topics = Array.from({ length: 3 + Math.floor(random() * 8) }, () =>
    Array.from({ length: 4 + Math.floor(random() * 12) }, () => pick(vocabulary)),
  );
  const stopWords = ["the", "and", "of", "is", "we", "an", "ox", "a"];
  const words = (count: number, topic: string[]) =>
    Array.from({ length: count }, () => {
      const k = random();
      if (k < 0.6) return pick(topic);
      if (k < 0.85) return pick(vocabulary);
      if (k < 0.92) return pick(stopWords);
      if (k < 0.96) return pick(NON_ASCII);
      return pick(vocabulary).toUpperCase() + pick([".", ",", "!", "-", "\n", "\t"]);
    });
  return Array.from({ length: shape.notes }, (_, index) => {
    const id = `note-${index}.md`;
    const kind = random();
    if (kind < 0.05) return { id, title: "", content: "" };
    if (kind < 0.1) {
      const word = pick([...vocabulary, ...NON_ASCII]);
      return {
        id,
        title: "",
        content: Array(1 + Math.floor(random() * 20))
          .fill(word)
          .join(" "),
      };
    }
    if (kind < 0.13) return { id, title: pick(NON_ASCII), content: NON_ASCII.join(" ") };
    const topic = pick(topics);
    const title = words(1 + Math.floor(random() * 3), topic).join(" ");
    if (shape.long)
      return {
        id,
        title: `${title} ${100 + index}`,
        content: Array.from({ length: 150 + Math.floor(random() * 300) }, () => pick(vocabulary)).join(" "),
      };
    return { id, title, content: words(2 + Math.floor(random() * 60), topic).join(" ") };
  });
}

/** Unordered pairs ("a-b", a < b, note indices) at or above `floor`, as the brute-force matrix gives them. */
export function bruteForcePairs(notes: readonly TestNote[], floor: number): Map<string, number> {
  const matrix = noteSimilarityMatrix(notes, { floor });
  const index = new Map(notes.map((note, k) => [note.id, k]));
  const pairs = new Map<string, number>();
  for (const [source, row] of matrix)
    for (const [target, strength] of row) {
      const [a, b] = [index.get(source)!, index.get(target)!];
      if (a < b) pairs.set(`${a}-${b}`, strength);
    }
  return pairs;
}
