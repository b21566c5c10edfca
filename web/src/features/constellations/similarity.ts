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

/**
 * For every note id, its similarity to every other note it shares a weighted term with; a pair
 * that is missing has similarity 0 (or below `floor`, when one is given). Kept sparse: a full
 * table of a 10,000-note workspace would hold a hundred million entries, nearly all of them
 * too small to ever be shown.
 */
export type SimilarityMatrix = Map<string, Map<string, number>>;

export function noteSimilarityMatrix(
  notes: readonly SimilarityInput[],
  { floor = 0 }: { floor?: number } = {},
): SimilarityMatrix {
  const weights = termWeights(notes);
  const norms = weights.map((vector) => {
    let sum = 0;
    for (const weight of vector.values()) sum += weight * weight;
    return Math.sqrt(sum);
  });
  // Only notes that share a term can have a dot product above 0: walk the term lists.
  const postings = new Map<string, { notes: number[]; weights: number[] }>();
  weights.forEach((vector, note) => {
    for (const [term, weight] of vector) {
      if (weight <= 0) continue;
      let list = postings.get(term);
      if (!list) postings.set(term, (list = { notes: [], weights: [] }));
      list.notes.push(note);
      list.weights.push(weight);
    }
  });
  const matrix: SimilarityMatrix = new Map(notes.map((note) => [note.id, new Map<string, number>()]));
  const dots = new Float64Array(notes.length);
  for (let i = 0; i < notes.length; i++) {
    const touched: number[] = [];
    for (const [term, weight] of weights[i]) {
      if (weight <= 0) continue;
      const list = postings.get(term)!;
      // Each list is in note order: only the notes after this one are paired here.
      for (let k = list.notes.length - 1; k >= 0; k--) {
        const other = list.notes[k];
        if (other <= i) break;
        if (dots[other] === 0) touched.push(other);
        dots[other] += weight * list.weights[k];
      }
    }
    for (const j of touched) {
      // The measure is symmetric: one computation serves both directions.
      const similarity = dots[j] / (norms[i] * norms[j]);
      dots[j] = 0;
      if (similarity < floor) continue;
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
