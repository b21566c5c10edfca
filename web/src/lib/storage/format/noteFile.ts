import { v4 as uuidv4 } from "uuid";
import type { Note, Tag } from "../noteTypes";
import { NEW_TAG_COLOR } from "../noteTypes";
import { readableName } from "../paths";
import {
  dominantEnding,
  findEntry,
  parseFrontMatter,
  removeFrontMatterEntry,
  serializeFrontMatter,
  setFrontMatterEntry,
  type FrontMatterDocument,
  withLineEndings,
  withLineFeeds,
} from "./frontMatter";
import { hasMixedEndings, restoreLineEndings } from "./lineEndings";
import { formatTagList, formatYamlScalar, readBoolean, readDate, readTags } from "./yamlValues";

/** The values the page manages in a note's front matter. */
export interface NoteMetadata {
  tags: string[];
  pinned: boolean;
  starred: boolean;
  created: string | null;
  updated: string | null;
}

export function readNoteMetadata(doc: FrontMatterDocument): NoteMetadata {
  return {
    tags: readTags(findEntry(doc, ["tags"])),
    pinned: readBoolean(findEntry(doc, ["pinned", "isPinned"])),
    starred: readBoolean(findEntry(doc, ["starred", "isStarred"])),
    created: readDate(findEntry(doc, ["created", "createdAt"])) ?? null,
    updated: readDate(findEntry(doc, ["updated", "updatedAt"])) ?? null,
  };
}

/**
 * The body to write for `body` (as the editor holds it, with LF) into the file `doc` was
 * read from. The page edits bodies with LF; the file keeps the ending its body was written
 * with (the one most of its lines use, else the front matter's), and an unchanged body
 * keeps every byte. A body that mixes endings keeps each untouched line's own, and its new
 * lines take their neighbours'.
 */
function bodyInFileEndings(doc: FrontMatterDocument, body: string): string {
  if (withLineFeeds(doc.body) === withLineFeeds(body)) return doc.body;
  const fallback = dominantEnding(doc.body) ?? doc.eol;
  if (hasMixedEndings(doc.body)) return restoreLineEndings(doc.body, withLineFeeds(body), fallback);
  return withLineEndings(body, fallback);
}

/** Rewrites the five managed keys and the body; every other byte of the block stays. */
export function writeNoteMetadata(doc: FrontMatterDocument, metadata: NoteMetadata, body: string): string {
  let next: FrontMatterDocument = { ...doc, body: bodyInFileEndings(doc, body) };
  for (const key of ["isPinned", "isStarred", "createdAt", "updatedAt"])
    next = removeFrontMatterEntry(next, key);
  next =
    metadata.tags.length > 0
      ? setFrontMatterEntry(next, "tags", formatTagList(metadata.tags))
      : removeFrontMatterEntry(next, "tags");
  next = metadata.pinned
    ? setFrontMatterEntry(next, "pinned", "true")
    : removeFrontMatterEntry(next, "pinned");
  next = metadata.starred
    ? setFrontMatterEntry(next, "starred", "true")
    : removeFrontMatterEntry(next, "starred");
  if (metadata.created != null)
    next = setFrontMatterEntry(next, "created", formatYamlScalar(metadata.created));
  if (metadata.updated != null)
    next = setFrontMatterEntry(next, "updated", formatYamlScalar(metadata.updated));
  return serializeFrontMatter(next);
}

/** A new note's text; a body brought in with its own line endings (an import) keeps them. */
export function newNoteText(metadata: NoteMetadata, body: string): string {
  return writeNoteMetadata({ ...parseFrontMatter(""), eol: dominantEnding(body) ?? "\n" }, metadata, body);
}

/**
 * A note made from a whole file brought in (an import): its front matter is read as a note
 * file's — tags, pin, star and dates as they are, a missing date given `now` — and written
 * back with every other key and the body byte for byte.
 */
export function broughtInNoteText(fileText: string, now: string): string {
  const doc = parseFrontMatter(fileText);
  const metadata = readNoteMetadata(doc);
  return writeNoteMetadata(
    doc,
    { ...metadata, created: metadata.created ?? now, updated: metadata.updated ?? now },
    doc.body,
  );
}

/** The file's current text with the note's values written into it. */
export function rewriteNoteText(currentText: string, metadata: NoteMetadata, body: string): string {
  return writeNoteMetadata(parseFrontMatter(currentText), metadata, body);
}

export function noteMetadataOf(
  note: Pick<Note, "tags" | "isPinned" | "isStarred" | "createdAt" | "updatedAt">,
): NoteMetadata {
  return {
    tags: note.tags.map((tag) => tag.name),
    pinned: note.isPinned,
    starred: note.isStarred,
    created: note.createdAt,
    updated: note.updatedAt,
  };
}

/**
 * The title a label shows: the last name without its Markdown ending, readable. The
 * label, not the title, names the file, so a title left as it is never renames it.
 */
export function noteTitleFromPath(label: string): string {
  const slash = label.lastIndexOf("/");
  const last = slash < label.length - 1 ? label.slice(slash + 1) : label.split("/").filter(Boolean).pop();
  const name = readableName(last ?? label);
  const title = name.replace(/\.(md|markdown)$/i, "");
  return title === "" ? name : title;
}

/** Milliseconds since 1970 from a revision's time part (nanoseconds), or undefined. */
export function revisionTime(revision: string): string | undefined {
  const nanos = Number(revision.split("-")[0]);
  if (!Number.isFinite(nanos) || nanos <= 0) return undefined;
  return new Date(nanos / 1_000_000).toISOString();
}

/** How a tag name is matched: without letter case and without the blanks around it. */
const tagKey = (name: string) => name.trim().toLowerCase();

/**
 * Resolves tag names against the known tags, case-insensitively; unknown names
 * become new tags, reused for later names in the same call. A known tag whose
 * name has blanks around it (the Tags page keeps them) is still found.
 */
export class TagResolver {
  private readonly byName = new Map<string, Tag>();
  readonly created: Tag[] = [];

  constructor(known: readonly Tag[]) {
    for (const tag of known) this.byName.set(tagKey(tag.name), tag);
  }

  resolve(names: readonly string[]): Tag[] {
    const tags: Tag[] = [];
    for (const raw of names) {
      const name = raw.trim();
      if (name === "") continue;
      let tag = this.byName.get(tagKey(name));
      if (!tag) {
        tag = { id: uuidv4(), name, color: NEW_TAG_COLOR };
        this.byName.set(tagKey(name), tag);
        this.created.push(tag);
      }
      tags.push(tag);
    }
    return tags;
  }
}

export function noteFromFile(
  path: string,
  text: string,
  revision: string,
  tags: TagResolver,
  now: () => Date = () => new Date(),
): Note {
  return noteFromDocument(path, parseFrontMatter(text), revision, tags, now);
}

/**
 * The note a parsed file makes: for a caller that parsed the text already and needs the parse
 * too. `content` stands for the body when the caller has it otherwise (a head without its body).
 */
export function noteFromDocument(
  path: string,
  doc: FrontMatterDocument,
  revision: string,
  tags: TagResolver,
  now: () => Date = () => new Date(),
  content?: string,
): Note {
  const metadata = readNoteMetadata(doc);
  // The file's time stands in for a date the front matter does not give.
  const fromRevision =
    metadata.updated === null || metadata.created === null ? revisionTime(revision) : undefined;
  const updatedAt = metadata.updated ?? fromRevision ?? now().toISOString();
  const createdAt = metadata.created ?? fromRevision ?? updatedAt;
  return {
    id: path,
    path,
    revision,
    title: noteTitleFromPath(path),
    // The editor's text field holds LF only; the file's own endings come back on save.
    content: content ?? withLineFeeds(doc.body),
    createdAt,
    updatedAt,
    tags: tags.resolve(metadata.tags),
    isPinned: metadata.pinned,
    isStarred: metadata.starred,
  };
}
