import { readLocal, removeLocal, writeLocal } from "./localStore";
import type { QuitOutcome } from "./openEditors";
import { readableName } from "./paths";

/** What the last quit could not write to its note, told once at the next start. */
export const KEPT_AT_QUIT_KEY = "plumea-kept-at-quit";

type Kept = Exclude<QuitOutcome, { kind: "clean" }>;

export function rememberKeptAtQuit(outcomes: readonly QuitOutcome[]): void {
  const kept = outcomes.filter((outcome): outcome is Kept => outcome.kind !== "clean");
  if (kept.length === 0) return;
  writeLocal(KEPT_AT_QUIT_KEY, JSON.stringify(kept), "Failed to note where the unsaved text went");
}

function parse(raw: string | null): Kept[] {
  if (raw === null) return [];
  try {
    const value: unknown = JSON.parse(raw);
    if (!Array.isArray(value)) return [];
    return value.filter(
      (item: Kept | null): item is Kept =>
        !!item &&
        typeof item.note === "string" &&
        (item.kind === "held" || (item.kind === "copied" && typeof item.copy === "string")),
    );
  } catch {
    return [];
  }
}

function sentence(kept: Kept): string {
  const note = kept.note ? readableName(kept.note) : "the open note";
  return kept.kind === "copied"
    ? `Your unsaved edits to ${note} could not be written before Plumea quit, so they were saved as ${readableName(kept.copy)} beside it.`
    : `Your unsaved edits to ${note} could not be written before Plumea quit. They are back in the editor when you open it, marked unsaved.`;
}

/** The notice for the previous quit, once: null when it wrote everything. */
export function keptAtQuitNotice(): { title: string; description: string } | null {
  const kept = parse(readLocal(KEPT_AT_QUIT_KEY));
  removeLocal(KEPT_AT_QUIT_KEY, "Failed to clear the note of where the unsaved text went");
  if (kept.length === 0) return null;
  return { title: "Unsaved edits were kept", description: kept.map(sentence).join(" ") };
}
