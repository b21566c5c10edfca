import { headSettlesFrontMatter, parseFrontMatter, withLineFeeds } from "./format/frontMatter";
import { readNoteMetadata, type NoteMetadata } from "./format/noteFile";
import { forEachInSlices } from "./nextTask";

/** One note's head from the index, and whether it is the whole file. */
export interface HeadToRead {
  head: string;
  complete: boolean;
}

/** What the list needs of a head: its front matter's values, and whether they are the file's. */
export interface HeadReading {
  /** False for a head that ends inside its front matter: the file must be read whole. */
  settles: boolean;
  metadata: NoteMetadata;
  /** The editor's text (LF) of a head that is the whole file. */
  body?: string;
}

/** Reads one head with the page's one front-matter parser, parsing it once. */
export function readHead({ head, complete }: HeadToRead): HeadReading {
  const doc = parseFrontMatter(head);
  const reading: HeadReading = {
    settles: headSettlesFrontMatter(head, complete, doc),
    metadata: readNoteMetadata(doc),
  };
  if (complete) reading.body = withLineFeeds(doc.body);
  return reading;
}

/** Reads many heads, in order. */
export type HeadReader = (heads: readonly HeadToRead[]) => Promise<HeadReading[]>;

/** The heads read in the page's own thread, in slices, so the page is never held for all of them. */
export const readHeadsHere: HeadReader = async (heads) => {
  const readings = new Array<HeadReading>(heads.length);
  await forEachInSlices(heads, (head, index) => {
    readings[index] = readHead(head);
  });
  return readings;
};
