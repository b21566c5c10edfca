import { similarityResponder, type PairsPart, type SimilarityMessage } from "./similarityProtocol";

// A stand-in for the browser's Worker that answers like the similarity worker, one part per
// task, 200 ms apart, and one pair per part, so the page sees the answer grow.
export class FakeWorker {
  static made: FakeWorker[] = [];
  static partEveryMs = 200;
  onmessage: ((event: MessageEvent<PairsPart>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  terminated = false;
  /** Set once the last part of a computation reached the page. */
  answered = false;
  messages: SimilarityMessage[] = [];
  private sent = 0;
  private readonly respond = similarityResponder((part) => {
    setTimeout(() => {
      if (this.terminated) return;
      this.onmessage?.({ data: part } as MessageEvent<PairsPart>);
      if (part.last) this.answered = true;
    }, FakeWorker.partEveryMs * ++this.sent);
  }, 1);
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage(message: SimilarityMessage) {
    this.messages.push(message);
    this.respond(message);
  }
  terminate() {
    this.terminated = true;
  }
}
