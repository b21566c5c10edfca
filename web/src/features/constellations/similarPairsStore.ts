import type { PairsPart } from "./similarityProtocol";

/** The pairs received so far, strongest first; `complete` once the last part is in. */
export interface PairsView {
  first: Int32Array;
  second: Int32Array;
  strengths: Float64Array;
  count: number;
  complete: boolean;
}

export const NO_PAIRS: PairsView = {
  first: new Int32Array(0),
  second: new Int32Array(0),
  strengths: new Float64Array(0),
  count: 0,
  complete: false,
};

/**
 * Collects the parts of one computation in growing typed arrays. Parts of another generation
 * (an older set of notes) are dropped.
 */
export class SimilarPairsStore {
  private first = new Int32Array(0);
  private second = new Int32Array(0);
  private strengths = new Float64Array(0);
  private count = 0;
  private complete = false;

  constructor(readonly generation: number) {}

  /** Whether the part was kept. */
  add(part: PairsPart): boolean {
    if (part.generation !== this.generation || this.complete) return false;
    const needed = this.count + part.strengths.length;
    if (needed > this.strengths.length) {
      const capacity = Math.max(needed, this.strengths.length * 2, 1024);
      this.first = grown(this.first, new Int32Array(capacity));
      this.second = grown(this.second, new Int32Array(capacity));
      this.strengths = grown(this.strengths, new Float64Array(capacity));
    }
    this.first.set(part.first, this.count);
    this.second.set(part.second, this.count);
    this.strengths.set(part.strengths, this.count);
    this.count = needed;
    this.complete = part.last;
    return true;
  }

  /** A view of what has arrived; later parts never change the pairs it already holds. */
  view(): PairsView {
    return {
      first: this.first,
      second: this.second,
      strengths: this.strengths,
      count: this.count,
      complete: this.complete,
    };
  }
}

function grown<T extends Int32Array | Float64Array>(from: T, to: T): T {
  to.set(from);
  return to;
}

/** How many of the pairs (strongest first) are at or above the threshold. */
export function pairsAtOrAbove(view: Pick<PairsView, "strengths" | "count">, threshold: number): number {
  let low = 0;
  let high = view.count;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (view.strengths[middle] >= threshold) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** Per note index, how many notes its first `pairs` pairs link it to. */
export function similarCounts(view: PairsView, pairs: number, noteCount: number): Int32Array {
  const counts = new Int32Array(noteCount);
  for (let k = 0; k < pairs; k++) {
    counts[view.first[k]]++;
    counts[view.second[k]]++;
  }
  return counts;
}
