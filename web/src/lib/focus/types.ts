/** What the user is looking at inside a section; the assistant reads it to know what "this" means. */
export type FocusTarget =
  | {
      kind: "note";
      /** Null for a note that has not been saved yet. */
      path: string | null;
      title: string;
      /** The editor's current text. */
      content: string;
      isDirty: boolean;
      isNew: boolean;
      /** The folder a new note will be created in, else the folder part of `path`. */
      directory: string;
    }
  | { kind: "todo-list"; listId: string | null }
  | { kind: "calendar"; date: string | null; eventPath: string | null }
  | { kind: "vision-board"; boardId: string };

export type NoteFocus = Extract<FocusTarget, { kind: "note" }>;

export const SECTION_IDS = [
  "notes",
  "todos",
  "calendar",
  "vision-board",
  "constellations",
  "tags",
  "settings",
  "markdown-cheatsheet",
] as const;

export type SectionId = (typeof SECTION_IDS)[number];

/** The section of a route path: its first segment; the root, a note page or anything unknown is "notes". */
export function sectionFromPath(pathname: string): SectionId {
  const first = pathname.split("/").find((segment) => segment !== "");
  if (!first || first === "note") return "notes";
  return (SECTION_IDS as readonly string[]).includes(first) ? (first as SectionId) : "notes";
}

const SECTION_OF_TARGET: Record<FocusTarget["kind"], SectionId> = {
  note: "notes",
  "todo-list": "todos",
  calendar: "calendar",
  "vision-board": "vision-board",
};

/** A target counts only in its own section, so a stale publication never leaks into another page. */
export function targetForSection(section: SectionId, target: FocusTarget | null): FocusTarget | null {
  return target && SECTION_OF_TARGET[target.kind] === section ? target : null;
}
