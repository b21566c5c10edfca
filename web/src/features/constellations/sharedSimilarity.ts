import type { Note } from "@/lib/storage";
import { NO_PAIRS, SimilarPairsStore, type PairsView } from "./similarPairsStore";
import { MessageQueue, type NoteText, type PairsPart, type SimilarityMessage } from "./similarityProtocol";

/** Where the pairs are worked out: a worker, or the page itself where workers do not exist. */
export interface SimilarityEngine {
  post(message: SimilarityMessage): void;
}
export type EngineMaker = (receive: (part: PairsPart) => void) => SimilarityEngine;

/** Whether the similar pairs answer the notes: still waiting for bodies, being worked out, or done. */
export type SimilarityStatus = "waiting-for-bodies" | "computing" | "complete";

// Parts arriving close together reach the page as one update; the first and the last at once.
const UPDATE_EVERY_MS = 100;

interface TextsKey {
  ids: string[];
  titles: string[];
  contents: string[];
}

function keyOf(notes: readonly Note[]): TextsKey {
  return {
    ids: notes.map((note) => note.id),
    titles: notes.map((note) => note.title),
    contents: notes.map((note) => note.content),
  };
}

function sameTexts(key: TextsKey, notes: readonly Note[]): boolean {
  if (key.ids.length !== notes.length) return false;
  for (let k = 0; k < notes.length; k++) {
    const note = notes[k];
    if (note.id !== key.ids[k] || note.title !== key.titles[k] || note.content !== key.contents[k])
      return false;
  }
  return true;
}

/**
 * The similar pairs of the workspace's notes, kept apart from the map so that opening it again
 * over the same notes costs nothing and a computation keeps going while the user is elsewhere.
 *
 * One computation per set of texts: a note's text goes to the engine once, when it is known
 * (a body still being read behind the list is not), and the pairs are asked for only once
 * every note holds its body, since the weights depend on every note's text. Bodies arriving
 * therefore only add texts; anything else about the notes (pins, stars, tags) costs nothing.
 */
export class SharedSimilarity {
  private queue: MessageQueue | null = null;
  private readonly sent = new Map<string, { title: string; content: string }>();
  private fed: readonly Note[] | null = null;
  private computed: TextsKey | null = null;
  private generation = 0;
  private store = new SimilarPairsStore(0);
  private view: PairsView = NO_PAIRS;
  private version = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private readonly listeners = new Set<() => void>();
  // The last notes found to hold the computed texts, so a render does not compare them again.
  private matched: readonly Note[] | null = null;

  constructor(
    private readonly makeEngine: EngineMaker,
    private readonly floor: number,
    private readonly firstFloor?: number,
  ) {}

  /** Hands the notes over; cheap when they are the notes of the last call. */
  feed(notes: readonly Note[]): void {
    if (notes === this.fed) return;
    this.fed = notes;
    const queue = this.ensureQueue();
    const texts: NoteText[] = [];
    let waiting = false;
    for (const note of notes) {
      if (note.bodyPending) {
        waiting = true;
        continue;
      }
      const known = this.sent.get(note.id);
      if (known?.title === note.title && known.content === note.content) continue;
      this.sent.set(note.id, { title: note.title, content: note.content });
      texts.push({ id: note.id, title: note.title, content: note.content });
    }
    queue.texts(texts);
    if (waiting || (this.computed && sameTexts(this.computed, notes))) return;
    this.startComputing(notes, queue);
  }

  /** The pairs, as indices into `notes`, when they are of these texts; none otherwise. */
  viewOf(notes: readonly Note[]): PairsView {
    return this.answers(notes) ? this.view : NO_PAIRS;
  }

  status(notes: readonly Note[]): SimilarityStatus {
    if (notes.some((note) => note.bodyPending)) return "waiting-for-bodies";
    return this.answers(notes) && this.view.complete ? "complete" : "computing";
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Changes whenever what `viewOf` gives may have changed. */
  snapshot = (): number => this.version;

  private answers(notes: readonly Note[]): boolean {
    if (notes === this.matched) return true;
    if (!this.computed || !sameTexts(this.computed, notes)) return false;
    this.matched = notes;
    return true;
  }

  private startComputing(notes: readonly Note[], queue: MessageQueue) {
    this.computed = keyOf(notes);
    this.matched = notes;
    // Texts of notes no longer listed are forgotten here as in the engine, so both agree.
    if (this.sent.size > notes.length) {
      const listed = new Set(this.computed.ids);
      for (const id of [...this.sent.keys()]) if (!listed.has(id)) this.sent.delete(id);
    }
    this.store = new SimilarPairsStore(++this.generation);
    clearTimeout(this.timer);
    this.timer = undefined;
    this.publish();
    queue.compute({
      kind: "compute",
      generation: this.generation,
      order: this.computed.ids,
      floor: this.floor,
      firstFloor: this.firstFloor,
    });
  }

  private ensureQueue(): MessageQueue {
    if (!this.queue) {
      const engine = this.makeEngine((part) => this.receive(part));
      this.queue = new MessageQueue((message) => engine.post(message));
    }
    return this.queue;
  }

  private receive(part: PairsPart) {
    const firstPart = this.store.view().count === 0 && !this.store.view().complete;
    if (!this.store.add(part)) return;
    if (part.last || firstPart) {
      clearTimeout(this.timer);
      this.timer = undefined;
      this.publish();
    } else if (this.timer === undefined) {
      this.timer = setTimeout(() => {
        this.timer = undefined;
        this.publish();
      }, UPDATE_EVERY_MS);
    }
  }

  private publish() {
    this.view = this.store.view();
    this.version++;
    for (const listener of [...this.listeners]) listener();
  }
}
