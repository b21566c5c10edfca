import { KeyedCorpus, similarPairs, strongestFirst, type SimilarPairs } from "./allPairs";

export interface NoteText {
  id: string;
  title: string;
  content: string;
}

/**
 * What the page tells the worker. `texts` hands over notes' texts by id, as they become known
 * (bodies arriving behind the list, or a note changed): the worker tokenises them at once and
 * keeps them. `compute` asks for the pairs of the notes of `order`, weighed over exactly
 * those notes, answered in parts of its `generation`; a newer one supersedes it.
 */
export type SimilarityMessage =
  | { kind: "texts"; notes: NoteText[] }
  | {
      kind: "compute";
      generation: number;
      order: string[];
      floor: number;
      /** Pairs at or above this are found and answered first, before the weaker ones are looked for. */
      firstFloor?: number;
    };

/**
 * One part of the answer: pairs of note indices (into the `order` of the computation, `first` <
 * `second`) with their similarity, strongest first across all parts. The last part has `last`.
 */
export interface PairsPart extends SimilarPairs {
  generation: number;
  last: boolean;
}

/** Notes per message: small enough that copying one never holds up the page. */
export const NOTES_PER_MESSAGE = 500;
/** Pairs per part: each part's arrays move to the page without a copy. */
export const PAIRS_PER_PART = 8192;

/**
 * The worker's side: texts are tokenised as they come in, so once the last body is in only
 * the weighing and the pairing are left; a computation answers in parts of at most
 * `PAIRS_PER_PART`, strongest first. With a `firstFloor` the pairs above it come first:
 * finding only those is quicker, and every weaker pair follows.
 */
export function similarityResponder(
  post: (part: PairsPart, transfer: ArrayBuffer[]) => void,
  pairsPerPart = PAIRS_PER_PART,
) {
  const corpus = new KeyedCorpus();
  const postParts = (generation: number, pairs: SimilarPairs, lastStage: boolean) => {
    const total = pairs.strengths.length;
    for (let start = 0; start < total || (start === 0 && lastStage); start += pairsPerPart) {
      const end = Math.min(total, start + pairsPerPart);
      const part: PairsPart = {
        generation,
        first: pairs.first.slice(start, end),
        second: pairs.second.slice(start, end),
        strengths: pairs.strengths.slice(start, end),
        last: lastStage && end === total,
      };
      post(part, [part.first.buffer, part.second.buffer, part.strengths.buffer] as ArrayBuffer[]);
    }
  };
  return (message: SimilarityMessage) => {
    if (message.kind === "texts") {
      for (const note of message.notes) corpus.set(note.id, note);
      return;
    }
    const { generation, floor, firstFloor } = message;
    const vectors = corpus.vectors(message.order);
    const stages = firstFloor !== undefined && firstFloor > floor ? [firstFloor, floor] : [floor];
    let answeredDownTo = Infinity;
    stages.forEach((stageFloor, stage) => {
      const pairs = strongestFirst(similarPairs(vectors, stageFloor));
      // The pairs of the stage before are a prefix here: they were answered already.
      let skip = 0;
      while (skip < pairs.strengths.length && pairs.strengths[skip] >= answeredDownTo) skip++;
      postParts(
        generation,
        {
          first: pairs.first.subarray(skip),
          second: pairs.second.subarray(skip),
          strengths: pairs.strengths.subarray(skip),
        },
        stage === stages.length - 1,
      );
      answeredDownTo = stageFloor;
    });
  };
}

/**
 * The page's side of sending: messages go out one per task, in order, texts in messages of at
 * most `NOTES_PER_MESSAGE`, so the page stays free between them.
 */
export class MessageQueue {
  private readonly waiting: SimilarityMessage[] = [];
  private scheduled = false;

  constructor(
    private readonly post: (message: SimilarityMessage) => void,
    private readonly nextTask: (run: () => void) => void = (run) => setTimeout(run, 0),
  ) {}

  texts(notes: readonly NoteText[]) {
    for (let start = 0; start < notes.length; start += NOTES_PER_MESSAGE)
      this.waiting.push({ kind: "texts", notes: notes.slice(start, start + NOTES_PER_MESSAGE) });
    this.schedule();
  }

  compute(message: Extract<SimilarityMessage, { kind: "compute" }>) {
    // An older computation still waiting to go out is not worth the worker's time.
    const older = this.waiting.findIndex((waiting) => waiting.kind === "compute");
    if (older >= 0) this.waiting.splice(older, 1);
    this.waiting.push(message);
    this.schedule();
  }

  private schedule() {
    if (this.scheduled || this.waiting.length === 0) return;
    this.scheduled = true;
    this.nextTask(() => {
      this.scheduled = false;
      const message = this.waiting.shift();
      if (message) this.post(message);
      this.schedule();
    });
  }
}
