import type { Note } from "@/lib/storage";

type Listed = Pick<Note, "id" | "title" | "tags">;

/** Whether two note lists show the same map: the same notes in the same order, with the same titles and tags. */
export function sameListing(a: readonly Listed[], b: readonly Listed[]): boolean {
  if (a.length !== b.length) return false;
  for (let k = 0; k < a.length; k++) {
    const [x, y] = [a[k], b[k]];
    if (x === y) continue;
    if (x.id !== y.id || x.title !== y.title || !sameTags(x.tags, y.tags)) return false;
  }
  return true;
}

function sameTags(a: Listed["tags"], b: Listed["tags"]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  return a.every((tag, k) => tag.id === b[k].id);
}
