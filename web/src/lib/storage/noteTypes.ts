import { readableName } from "./paths";

export interface Tag {
  id: string;
  name: string;
  /** "#" and six hexadecimal digits. */
  color: string;
}

/** One note file. `id` is its workspace label, so a new title or folder gives a new id. */
export interface Note {
  id: string;
  path: string;
  revision: string;
  title: string;
  content: string;
  createdAt: string;
  updatedAt: string;
  tags: Tag[];
  isPinned: boolean;
  isStarred: boolean;
  /**
   * Set when the file's bytes were not valid UTF-8: `content` then holds U+FFFD in their
   * place, so the note is shown read-only and never written from it.
   */
  lossy?: true;
  /**
   * Set while the note is listed from the workspace's index and its body is still to be read:
   * `content` is then empty, not the note's text, so nothing may show it for editing or write it.
   */
  bodyPending?: true;
}

/** Why a note read with `lossy` is never saved. */
export function lossyNoteText(path: string): string {
  return `${readableName(path)} is not UTF-8 text, so Plumea opened it read-only: saving would replace the characters it could not read. The file is unchanged.`;
}

/** Refusal to rewrite a note whose file turned into text that is not UTF-8 after it was opened. */
export function lossyRewriteText(path: string): string {
  return `${path} now holds text that is not UTF-8, so Plumea will not rewrite it: saving would replace the characters it could not read. The file is unchanged.`;
}

export interface BoardItem {
  id: string;
  type: "text" | "image";
  content: string;
  position: { x: number; y: number };
  size?: { width: number; height: number };
  accentColor?: string;
  [key: string]: unknown;
}

export interface VisionBoard {
  id: string;
  name: string;
  items: BoardItem[];
  [key: string]: unknown;
}

export const DEFAULT_TAGS: readonly Tag[] = [
  { id: "1", name: "Personal", color: "#9b87f5" },
  { id: "2", name: "Work", color: "#0EA5E9" },
  { id: "3", name: "Ideas", color: "#10B981" },
  { id: "4", name: "Important", color: "#F97316" },
];

export const defaultTags = (): Tag[] => DEFAULT_TAGS.map((tag) => ({ ...tag }));

export const defaultVisionBoards = (): VisionBoard[] => [{ id: "1", name: "My Vision Board", items: [] }];

export const NEW_TAG_COLOR = "#9b87f5";
