import type { Note } from "@/lib/storage";

export const SIMILARITY_STOP_WORDS: ReadonlySet<string> = new Set(
  (
    "a an the and or but is are was were in on at to for with by about as of this that these those " +
    "it its they them their we us our you your he him his she her hers i me my mine be been being " +
    "have has had do does did will would shall should can could may might must from"
  ).split(" "),
);

type SimilarityInput = Pick<Note, "id" | "title" | "content">;

/** Words of a note's title and text, lower-case ASCII runs of three or more, stop words left out. */
export function similarityTokens(note: Pick<Note, "title" | "content">): string[] {
  return `${note.title} ${note.content}`
    .toLowerCase()
    .replace(/[^a-z0-9_\s]/g, " ")
    .split(/\s+/)
    .filter((token) => token.length >= 3 && !SIMILARITY_STOP_WORDS.has(token));
}

export type TermWeights = Map<string, number>;

/** Cosine of two weight vectors; 0 when either has no weight at all. */
export function cosineSimilarity(a: TermWeights, b: TermWeights): number {
  let dot = 0;
  let normA = 0;
  let normB = 0;
  for (const [term, weight] of a) {
    normA += weight * weight;
    dot += weight * (b.get(term) ?? 0);
  }
  for (const weight of b.values()) normB += weight * weight;
  if (normA === 0 || normB === 0) return 0;
  return dot / (Math.sqrt(normA) * Math.sqrt(normB));
}

/** TF-IDF weights per note: a term's share of the note's tokens times ln(N / document frequency). */
export function termWeights(notes: readonly SimilarityInput[]): TermWeights[] {
  const counts = notes.map((note) => {
    const tokens = similarityTokens(note);
    const count = new Map<string, number>();
    for (const token of tokens) count.set(token, (count.get(token) ?? 0) + 1);
    return { count, total: tokens.length };
  });
  const documentFrequency = new Map<string, number>();
  for (const { count } of counts)
    for (const term of count.keys()) documentFrequency.set(term, (documentFrequency.get(term) ?? 0) + 1);
  return counts.map(({ count, total }) => {
    const weights: TermWeights = new Map();
    for (const [term, occurrences] of count)
      weights.set(term, (occurrences / total) * Math.log(notes.length / documentFrequency.get(term)!));
    return weights;
  });
}

export type SimilarityMatrix = Map<string, Map<string, number>>;

/** For every note id, its similarity to every other note. */
export function noteSimilarityMatrix(notes: readonly SimilarityInput[]): SimilarityMatrix {
  const weights = termWeights(notes);
  const matrix: SimilarityMatrix = new Map(notes.map((note) => [note.id, new Map<string, number>()]));
  for (let i = 0; i < notes.length; i++) {
    for (let j = i + 1; j < notes.length; j++) {
      // The measure is symmetric: one computation serves both directions.
      const similarity = cosineSimilarity(weights[i], weights[j]);
      matrix.get(notes[i].id)!.set(notes[j].id, similarity);
      matrix.get(notes[j].id)!.set(notes[i].id, similarity);
    }
  }
  return matrix;
}

export interface ContentLink {
  sourceId: string;
  targetId: string;
  strength: number;
}

/** One link per ordered pair at or above the threshold, so each similar pair links both ways. */
export function contentLinksAt(matrix: SimilarityMatrix, threshold: number): ContentLink[] {
  if (matrix.size < 2) return [];
  const links: ContentLink[] = [];
  for (const [sourceId, row] of matrix)
    for (const [targetId, strength] of row)
      if (strength >= threshold) links.push({ sourceId, targetId, strength });
  return links;
}
