// Computes the content similarity off the page's main thread, so opening the
// constellations over a large workspace never holds up the window.
import { similarityResponder, type NotesMessage } from "./similarityProtocol";

const respond = similarityResponder((part, transfer) => self.postMessage(part, { transfer }));

self.onmessage = (event: MessageEvent<NotesMessage>) => respond(event.data);
