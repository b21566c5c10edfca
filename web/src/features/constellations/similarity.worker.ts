// Computes the content similarity off the page's main thread, so opening the
// constellations over a large workspace never holds up the window.
import { noteSimilarityMatrix, type SimilarityRequest } from "./similarity";

self.onmessage = (event: MessageEvent<SimilarityRequest>) => {
  const { notes, floor } = event.data;
  self.postMessage({ matrix: noteSimilarityMatrix(notes, { floor }) });
};
