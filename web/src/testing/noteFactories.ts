import type { Note, Tag } from "@/lib/storage";

let counter = 0;

export function makeTag(overrides: Partial<Tag> = {}): Tag {
  counter++;
  return { id: `tag-${counter}`, name: `Tag ${counter}`, color: "#9b87f5", ...overrides };
}

export function makeNote(overrides: Partial<Note> = {}): Note {
  counter++;
  const path = overrides.path ?? `Note ${counter}.md`;
  return {
    id: path,
    path,
    revision: `${counter}000000-10`,
    title: path.replace(/^.*\//, "").replace(/\.(md|markdown)$/i, ""),
    content: "",
    createdAt: "2024-01-01T00:00:00.000Z",
    updatedAt: "2024-01-01T00:00:00.000Z",
    tags: [],
    isPinned: false,
    isStarred: false,
    ...overrides,
  };
}

/** The one note the open-note tables start from: A.md, its text "base", at revision r1. */
export function noteA(overrides: Partial<Note> = {}): Note {
  return makeNote({
    path: "A.md",
    revision: "r1",
    title: "A",
    content: "base",
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    ...overrides,
  });
}

/** A note file's text with front matter, as another program might leave it. */
export function noteText(frontMatter: Record<string, string>, body = ""): string {
  const lines = Object.entries(frontMatter).map(([key, value]) => `${key}: ${value}\n`);
  return lines.length === 0 ? body : `---\n${lines.join("")}---\n${body}`;
}
