// Reads the index's note heads off the page's thread: at start-up the page is busy drawing
// its frame and the folder tree while thousands of heads wait to be parsed.
import { readHead, type HeadToRead } from "./headReadings";

export interface HeadsRequest {
  id: number;
  heads: HeadToRead[];
}

self.onmessage = (event: MessageEvent<HeadsRequest>) => {
  const { id, heads } = event.data;
  self.postMessage({ id, readings: heads.map(readHead) });
};
