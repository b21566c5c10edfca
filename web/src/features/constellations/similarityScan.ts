import { SIMILARITY_STOP_WORDS } from "./similarity";

const isWordCode = (code: number) => (code >= 97 && code <= 122) || (code >= 48 && code <= 57) || code === 95;

/**
 * Visits the same tokens as `similarityTokens`, in the same order, without building the
 * cleaned copy of the text and the array of every word: after lower-casing, a token is a run
 * of ASCII letters, digits and underscores, as anything else either is white space or becomes it.
 */
export function forEachSimilarityToken(
  note: { title: string; content: string },
  visit: (token: string) => void,
) {
  const text = `${note.title} ${note.content}`.toLowerCase();
  let start = -1;
  for (let k = 0; k <= text.length; k++) {
    const word = k < text.length && isWordCode(text.charCodeAt(k));
    if (word) {
      if (start < 0) start = k;
    } else if (start >= 0) {
      if (k - start >= 3) {
        const token = text.slice(start, k);
        if (!SIMILARITY_STOP_WORDS.has(token)) visit(token);
      }
      start = -1;
    }
  }
}
