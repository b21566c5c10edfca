// Computes the content similarity off the page's main thread, so opening the
// constellations over a large workspace never holds up the window.
import { similarityResponder, type SimilarityMessage } from "./similarityProtocol";

// The parts' arrays move to the page rather than being copied.
const port = self as unknown as Worker;
const respond = similarityResponder((part, transfer) => port.postMessage(part, transfer));

self.onmessage = (event: MessageEvent<SimilarityMessage>) => respond(event.data);
