import { SIMILARITY_STOP_WORDS } from "./similarity";

/** What `TermTable.find` gives for a stop word. */
export const STOP_WORD = -1;
/** What `TermTable.find` gives for a word not in the table. */
export const UNKNOWN_WORD = -2;

// FNV-1a over a word's character codes, so the tokeniser can work it out as it scans the word.
export const HASH_START = 0x811c9dc5;
export const hashStep = (hash: number, code: number) => Math.imul(hash ^ code, 0x01000193);

function wordHash(word: string): number {
  let hash = HASH_START;
  for (let k = 0; k < word.length; k++) hash = hashStep(hash, word.charCodeAt(k));
  return hash;
}

/**
 * Term ids by word, looked up straight from the range of the text a word was scanned in: a
 * workspace holds millions of tokens but only thousands of different words, and copying each
 * token out of its text to look the copy up cost most of the tokenising. Open addressing on
 * the scanner's hash; a hit is confirmed against the word itself. Stop words are in it too.
 */
export class TermTable {
  private slots = new Int32Array(1 << 12);
  private readonly words: string[] = [];
  private readonly hashes: number[] = [];
  private readonly values: number[] = [];
  private termCount = 0;

  constructor() {
    for (const word of SIMILARITY_STOP_WORDS) this.insert(word, wordHash(word), STOP_WORD);
  }

  /** How many terms (stop words aside) the table holds; their ids run from 0. */
  get size(): number {
    return this.termCount;
  }

  /** The term id of `text` from `start` to `end` (its hash given), `STOP_WORD` or `UNKNOWN_WORD`. */
  find(text: string, start: number, end: number, hash: number): number {
    const mask = this.slots.length - 1;
    const length = end - start;
    for (let slot = hash & mask; ; slot = (slot + 1) & mask) {
      const entry = this.slots[slot] - 1;
      if (entry < 0) return UNKNOWN_WORD;
      const word = this.words[entry];
      if (this.hashes[entry] === hash && word.length === length && text.startsWith(word, start))
        return this.values[entry];
    }
  }

  /** Gives the word of `text` from `start` to `end` the next term id, and returns it. */
  add(text: string, start: number, end: number, hash: number): number {
    const id = this.termCount++;
    this.insert(text.slice(start, end), hash, id);
    return id;
  }

  private insert(word: string, hash: number, value: number) {
    this.words.push(word);
    this.hashes.push(hash);
    this.values.push(value);
    // At most half full, so a look-up ends after a few slots.
    if (this.words.length * 2 > this.slots.length) this.rehash(this.slots.length * 2);
    else this.place(this.words.length - 1);
  }

  private place(entry: number) {
    const mask = this.slots.length - 1;
    let slot = this.hashes[entry] & mask;
    while (this.slots[slot] !== 0) slot = (slot + 1) & mask;
    this.slots[slot] = entry + 1;
  }

  private rehash(size: number) {
    this.slots = new Int32Array(size);
    for (let entry = 0; entry < this.words.length; entry++) this.place(entry);
  }
}
