import { HASH_START, hashStep, STOP_WORD, TermTable, UNKNOWN_WORD } from "./termTable";

/** A note's terms (integers of one dictionary) in the order of their first token, with their counts. */
export interface TokenisedNote {
  terms: Int32Array;
  counts: Int32Array;
  /** Every token of the note, repeated ones included. */
  total: number;
}

const isWordCode = (code: number) => (code >= 97 && code <= 122) || (code >= 48 && code <= 57) || code === 95;

/** Gives each term an integer, so notes tokenised apart can be weighed together later. */
export class TermDictionary {
  private readonly table = new TermTable();
  // Per term, its count in the note being tokenised (0 outside `tokenise`).
  private readonly counting: number[] = [];

  get size(): number {
    return this.table.size;
  }

  /**
   * The note's terms as `similarityTokens` gives its tokens. The scan is written out here
   * rather than visiting each token: this runs over every character of the workspace, and
   * a call and a copy of the word per token made it twice as slow.
   */
  tokenise(note: { title: string; content: string }): TokenisedNote {
    const text = `${note.title} ${note.content}`.toLowerCase();
    const firstSeen: number[] = [];
    let total = 0;
    let start = -1;
    let hash = HASH_START;
    for (let k = 0; k <= text.length; k++) {
      // After lower-casing, a word is a run of ASCII letters, digits and underscores: anything
      // else either is white space or becomes it.
      const code = k < text.length ? text.charCodeAt(k) : 32;
      if (isWordCode(code)) {
        if (start < 0) {
          start = k;
          hash = HASH_START;
        }
        hash = hashStep(hash, code);
        continue;
      }
      if (start >= 0 && k - start >= 3) {
        let id = this.table.find(text, start, k, hash);
        if (id !== STOP_WORD) {
          total++;
          if (id === UNKNOWN_WORD) {
            id = this.table.add(text, start, k, hash);
            this.counting.push(0);
          }
          if (this.counting[id]++ === 0) firstSeen.push(id);
        }
      }
      start = -1;
    }
    const terms = Int32Array.from(firstSeen);
    const counts = new Int32Array(terms.length);
    for (let k = 0; k < terms.length; k++) {
      counts[k] = this.counting[terms[k]];
      this.counting[terms[k]] = 0;
    }
    return { terms, counts, total };
  }
}

/**
 * TF-IDF weights over `notes`: a term's share of the note's tokens times ln(N / df). Each
 * note's terms keep the order of their first token (the order the sums run in, so the values
 * are bit for bit those of the brute-force matrix).
 */
export function noteVectors(notes: readonly TokenisedNote[], termCount: number): NoteVectors {
  const noteCount = notes.length;
  const frequency = new Int32Array(termCount);
  for (const { terms } of notes) for (let k = 0; k < terms.length; k++) frequency[terms[k]]++;
  const weights = notes.map(({ terms, counts, total }) => {
    const vector = new Float64Array(terms.length);
    for (let k = 0; k < terms.length; k++)
      vector[k] = (counts[k] / total) * Math.log(noteCount / frequency[terms[k]]);
    return vector;
  });
  const norms = new Float64Array(noteCount);
  weights.forEach((vector, note) => {
    let sum = 0;
    for (let k = 0; k < vector.length; k++) sum += vector[k] * vector[k];
    norms[note] = Math.sqrt(sum);
  });
  return { terms: notes.map((note) => note.terms), weights, norms, frequency };
}

/** Notes as term vectors, built one note at a time as the notes arrive. */
export class TermCorpus {
  private readonly dictionary = new TermDictionary();
  private readonly notes: TokenisedNote[] = [];

  get size(): number {
    return this.notes.length;
  }

  add(note: { title: string; content: string }): void {
    this.notes.push(this.dictionary.tokenise(note));
  }

  vectors(): NoteVectors {
    return noteVectors(this.notes, this.dictionary.size);
  }
}

const NO_TOKENS: TokenisedNote = { terms: new Int32Array(0), counts: new Int32Array(0), total: 0 };

/**
 * Notes tokenised by id as their texts come in, in any order and more than once; the vectors
 * are then weighed over the notes of one order. A text arriving again replaces the note's.
 */
export class KeyedCorpus {
  private readonly dictionary = new TermDictionary();
  private readonly byId = new Map<string, TokenisedNote>();

  get size(): number {
    return this.byId.size;
  }

  set(id: string, note: { title: string; content: string }): void {
    this.byId.set(id, this.dictionary.tokenise(note));
  }

  /** The vectors of the notes of `order`; notes left out of it are forgotten. */
  vectors(order: readonly string[]): NoteVectors {
    const notes = order.map((id) => this.byId.get(id) ?? NO_TOKENS);
    if (this.byId.size > order.length) {
      const kept = new Set(order);
      for (const id of [...this.byId.keys()]) if (!kept.has(id)) this.byId.delete(id);
    }
    return noteVectors(notes, this.dictionary.size);
  }
}

export interface NoteVectors {
  terms: readonly Int32Array[];
  weights: readonly Float64Array[];
  norms: Float64Array;
  /** Per term, the number of notes holding it. */
  frequency: Int32Array;
}

/** Unordered pairs `first < second` (note indices) with their similarity. */
export interface SimilarPairs {
  first: Int32Array;
  second: Int32Array;
  strengths: Float64Array;
}

// A pair left out by the bound has a similarity below floor - this margin, so rounding in the
// bound's arithmetic can never drop a pair the exact value keeps.
const BOUND_MARGIN = 1e-9;

class PairSink {
  private first = new Int32Array(1024);
  private second = new Int32Array(1024);
  private strengths = new Float64Array(1024);
  private count = 0;

  push(a: number, b: number, strength: number) {
    if (this.count === this.first.length) {
      const grow = <T extends Int32Array | Float64Array>(from: T, to: T) => (to.set(from), to);
      this.first = grow(this.first, new Int32Array(this.count * 2));
      this.second = grow(this.second, new Int32Array(this.count * 2));
      this.strengths = grow(this.strengths, new Float64Array(this.count * 2));
    }
    this.first[this.count] = a;
    this.second[this.count] = b;
    this.strengths[this.count++] = strength;
  }

  done(): SimilarPairs {
    return {
      first: this.first.slice(0, this.count),
      second: this.second.slice(0, this.count),
      strengths: this.strengths.slice(0, this.count),
    };
  }
}

/**
 * Every pair of notes whose similarity is at or above `floor` (> 0), exactly as the brute-force
 * matrix has it, without touching the pairs that cannot reach it.
 *
 * Notes are indexed one after another, each against the notes before it. A note's terms run
 * from the most common to the rarest; its leading terms stay out of the index while the most
 * they could add to any similarity stays below the floor: the lesser of the sum of each weight
 * times the largest share any note gives that term, and the length of those weights (the
 * other note's vector has length 1). A pair sharing no indexed term cannot reach the floor; a
 * pair whose indexed part plus that most is still below it is dropped too, where the most is
 * also bounded by the length of the left-out weights times the length of the later note's
 * weights over terms at least as common as the last one left out. Every other pair
 * is then worked out in full, summing over the earlier note's terms in their own order, as the
 * brute-force matrix does, so the values kept are its values.
 */
export function similarPairs({ terms, weights, norms, frequency }: NoteVectors, floor: number): SimilarPairs {
  const noteCount = terms.length;
  const termCount = frequency.length;
  const cutoff = floor - BOUND_MARGIN;

  const largest = new Float64Array(termCount);
  for (let note = 0; note < noteCount; note++) {
    if (norms[note] === 0) continue;
    const vector = weights[note];
    for (let k = 0; k < vector.length; k++) {
      const share = vector[k] / norms[note];
      if (share > largest[terms[note][k]]) largest[terms[note][k]] = share;
    }
  }

  // Terms from the most common to the rarest.
  const byFrequency = Array.from({ length: termCount }, (_, term) => term).sort(
    (a, b) => frequency[b] - frequency[a] || a - b,
  );
  const rank = new Int32Array(termCount);
  byFrequency.forEach((term, place) => (rank[term] = place));
  // Per term, where it sits among the terms of the note being looked at.
  const placeInNote = new Int32Array(termCount);
  // A note's terms in rank order, with their ranks and the running sums of their squared
  // shares: made for every note, so they are typed arrays kept from note to note, and sorted
  // by the typed arrays' own numeric sort, which needs no comparison function per step.
  let longest = 0;
  for (const noteTerms of terms) longest = Math.max(longest, noteTerms.length);
  const rankBuffer = new Int32Array(longest);
  const presentBuffer = new Int32Array(longest);
  const squaresBuffer = new Float64Array(longest);

  const postedNotes: number[][] = Array.from({ length: termCount }, () => []);
  const postedShares: number[][] = Array.from({ length: termCount }, () => []);
  // Per note, the most its terms left out of the index can add to any similarity.
  const leftOut = new Float64Array(noteCount);
  // Per note, the length of its left-out shares and the rank of the rarest of those terms.
  const leftOutLength = new Float64Array(noteCount);
  const leftOutRank = new Int32Array(noteCount).fill(-1);
  const scratch = new Float64Array(termCount);
  const partial = new Float64Array(noteCount);
  const seen = new Int32Array(noteCount).fill(-1);
  const candidates: number[] = [];
  const sink = new PairSink();

  for (let note = 0; note < noteCount; note++) {
    const noteTerms = terms[note];
    const vector = weights[note];
    let presentCount = 0;
    for (let k = 0; k < noteTerms.length; k++) {
      if (vector[k] <= 0) continue;
      rankBuffer[presentCount++] = rank[noteTerms[k]];
      placeInNote[noteTerms[k]] = k;
      scratch[noteTerms[k]] = vector[k];
    }
    if (presentCount === 0) continue;
    // Ranks are one per term, so their order is the terms' order.
    const ranks = rankBuffer.subarray(0, presentCount).sort();
    const present = presentBuffer.subarray(0, presentCount);
    for (let p = 0; p < presentCount; p++) present[p] = placeInNote[byFrequency[ranks[p]]];
    // The squares of this note's shares summed along the terms in rank order.
    const squaresUpTo = squaresBuffer;
    let runningSquares = 0;
    for (let p = 0; p < presentCount; p++) {
      const share = vector[present[p]] / norms[note];
      squaresUpTo[p] = runningSquares += share * share;
    }

    candidates.length = 0;
    for (let p = 0; p < presentCount; p++) {
      const k = present[p];
      const term = noteTerms[k];
      const share = vector[k] / norms[note];
      const posted = postedNotes[term];
      const shares = postedShares[term];
      for (let q = 0; q < posted.length; q++) {
        const other = posted[q];
        if (seen[other] !== note) {
          seen[other] = note;
          partial[other] = 0;
          candidates.push(other);
        }
        partial[other] += share * shares[q];
      }
    }
    for (const other of candidates) {
      let most = leftOut[other];
      if (leftOutRank[other] >= 0) {
        const shared = termsUpTo(ranks, leftOutRank[other]);
        const length = shared === 0 ? 0 : Math.sqrt(squaresUpTo[shared - 1]);
        most = Math.min(most, leftOutLength[other] * length);
      } else {
        most = 0;
      }
      if (partial[other] + most < cutoff) continue;
      const otherTerms = terms[other];
      const otherVector = weights[other];
      let dot = 0;
      for (let k = 0; k < otherTerms.length; k++) {
        const mine = scratch[otherTerms[k]];
        if (mine > 0 && otherVector[k] > 0) dot += otherVector[k] * mine;
      }
      const similarity = dot / (norms[other] * norms[note]);
      if (similarity >= floor) sink.push(other, note, similarity);
    }

    let sumBound = 0;
    let squares = 0;
    let bound = 0;
    let indexing = false;
    for (let p = 0; p < presentCount; p++) {
      const k = present[p];
      const term = noteTerms[k];
      const share = vector[k] / norms[note];
      scratch[term] = 0;
      if (!indexing) {
        sumBound += share * largest[term];
        squares += share * share;
        const next = Math.min(sumBound, Math.sqrt(squares));
        if (next < cutoff) {
          bound = next;
          leftOutLength[note] = Math.sqrt(squares);
          leftOutRank[note] = rank[term];
          continue;
        }
        indexing = true;
        leftOut[note] = bound;
      }
      postedNotes[term].push(note);
      postedShares[term].push(share);
    }
    if (!indexing) leftOut[note] = bound;
  }
  return sink.done();
}

/** How many of the ascending `ranks` are at most `limit`. */
function termsUpTo(ranks: Int32Array, limit: number): number {
  let low = 0;
  let high = ranks.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (ranks[middle] <= limit) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The pairs strongest first; equal strengths in note order, so the order never depends on chance. */
export function strongestFirst(pairs: SimilarPairs): SimilarPairs {
  const order = Array.from({ length: pairs.strengths.length }, (_, k) => k);
  order.sort(
    (a, b) =>
      pairs.strengths[b] - pairs.strengths[a] ||
      pairs.first[a] - pairs.first[b] ||
      pairs.second[a] - pairs.second[b],
  );
  return {
    first: Int32Array.from(order, (k) => pairs.first[k]),
    second: Int32Array.from(order, (k) => pairs.second[k]),
    strengths: Float64Array.from(order, (k) => pairs.strengths[k]),
  };
}
