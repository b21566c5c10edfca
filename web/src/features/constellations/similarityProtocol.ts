import { similarPairs, strongestFirst, TermCorpus, type SimilarPairs } from "./allPairs";

/**
 * The page sends the notes of one computation in several messages, all of one `generation`;
 * the last has `last` set. A message of a new generation starts a new computation.
 */
export interface NotesMessage {
  generation: number;
  floor: number;
  /** Pairs at or above this are found and answered first, before the weaker ones are looked for. */
  firstFloor?: number;
  notes: { title: string; content: string }[];
  last: boolean;
}

/**
 * One part of the answer: pairs of note indices (in the order the notes were sent, `first` <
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
 * The worker's side: notes are tokenised as their messages come in, and once the last is in,
 * the pairs go back in parts of at most `PAIRS_PER_PART`, strongest first. With a `firstFloor`
 * the pairs above it come first: finding only those is quicker, and every weaker pair follows.
 */
export function similarityResponder(
  post: (part: PairsPart, transfer: ArrayBuffer[]) => void,
  pairsPerPart = PAIRS_PER_PART,
) {
  let generation = -1;
  let corpus = new TermCorpus();
  const postParts = (pairs: SimilarPairs, lastStage: boolean) => {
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
  return (message: NotesMessage) => {
    if (message.generation !== generation) {
      generation = message.generation;
      corpus = new TermCorpus();
    }
    for (const note of message.notes) corpus.add(note);
    if (!message.last) return;
    const vectors = corpus.vectors();
    corpus = new TermCorpus();
    const { floor, firstFloor } = message;
    const stages = firstFloor !== undefined && firstFloor > floor ? [firstFloor, floor] : [floor];
    let answeredDownTo = Infinity;
    stages.forEach((stageFloor, stage) => {
      const pairs = strongestFirst(similarPairs(vectors, stageFloor));
      // The pairs of the stage before are a prefix here: they were answered already.
      let skip = 0;
      while (skip < pairs.strengths.length && pairs.strengths[skip] >= answeredDownTo) skip++;
      postParts(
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
 * The page's side of sending: the notes in messages of at most `NOTES_PER_MESSAGE`, one per
 * task, so the page stays free between them. Returns a function that stops the sending.
 */
export function sendNotes(
  notes: readonly { title: string; content: string }[],
  { generation, floor, firstFloor }: { generation: number; floor: number; firstFloor?: number },
  post: (message: NotesMessage) => void,
  nextTask: (run: () => void) => void = (run) => setTimeout(run, 0),
): () => void {
  let stopped = false;
  const sendFrom = (start: number) => {
    if (stopped) return;
    const end = Math.min(notes.length, start + NOTES_PER_MESSAGE);
    const batch = [];
    for (let k = start; k < end; k++) batch.push({ title: notes[k].title, content: notes[k].content });
    post({ generation, floor, firstFloor, notes: batch, last: end === notes.length });
    if (end < notes.length) nextTask(() => sendFrom(end));
  };
  sendFrom(0);
  return () => {
    stopped = true;
  };
}
