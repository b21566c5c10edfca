import { fs, isDesktopEnvironment } from "@/lib/bridge";
import { readLocal, removeLocal, writeLocal } from "./localStore";
import type { QuitOutcome } from "./openEditors";
import { readableName } from "./paths";

/**
 * Where the last quit kept edits it could not write to their note (a conflict copy beside it),
 * told once at the next start. Edits that not even a copy could take call the quit off, so they
 * are never told of here: they are still in the editor.
 */
export const KEPT_AT_QUIT_KEY = "plumea-kept-at-quit";
/**
 * The same in a file of the data folder: the program ends right after the answer, sooner than
 * the web view writes its storage to disk.
 */
export const KEPT_AT_QUIT_FILE = "kept-at-quit.json";

type Kept = Extract<QuitOutcome, { kind: "copied" }>;

export async function rememberKeptAtQuit(outcomes: readonly QuitOutcome[]): Promise<void> {
  const kept = outcomes.filter((outcome): outcome is Kept => outcome.kind === "copied");
  if (kept.length === 0) return;
  const text = JSON.stringify(kept);
  writeLocal(KEPT_AT_QUIT_KEY, text, "Failed to note where the unsaved text went");
  if (isDesktopEnvironment())
    await fs
      .writeTextFile(KEPT_AT_QUIT_FILE, text, { baseDir: "data" })
      .catch((error: unknown) => console.error("Failed to note where the unsaved text went", error));
}

function parse(raw: string | null): Kept[] {
  if (raw === null) return [];
  try {
    const value: unknown = JSON.parse(raw);
    if (!Array.isArray(value)) return [];
    return value.filter(
      (item: Kept | null): item is Kept =>
        !!item && item.kind === "copied" && typeof item.note === "string" && typeof item.copy === "string",
    );
  } catch {
    return [];
  }
}

function sentence(kept: Kept): string {
  const note = kept.note ? readableName(kept.note) : "the open note";
  return `Your unsaved edits to ${note} could not be written before Plumea quit, so they were saved as ${readableName(kept.copy)} beside it.`;
}

async function takeFile(): Promise<string | null> {
  if (!isDesktopEnvironment()) return null;
  try {
    if (!(await fs.exists(KEPT_AT_QUIT_FILE, { baseDir: "data" }))) return null;
    const text = await fs.readTextFile(KEPT_AT_QUIT_FILE, { baseDir: "data" });
    await fs.remove(KEPT_AT_QUIT_FILE, { baseDir: "data" });
    return text;
  } catch (error) {
    console.error("Failed to read where the unsaved text went", error);
    return null;
  }
}

/** The notice for the previous quit, once: null when it wrote everything. */
export async function keptAtQuitNotice(): Promise<{ title: string; description: string } | null> {
  // A second caller meanwhile (React runs start-up effects twice in development) gets nothing.
  if (taking) return null;
  taking = true;
  try {
    return await takeNotice();
  } finally {
    taking = false;
  }
}

let taking = false;

async function takeNotice(): Promise<{ title: string; description: string } | null> {
  const stored = readLocal(KEPT_AT_QUIT_KEY);
  removeLocal(KEPT_AT_QUIT_KEY, "Failed to clear the note of where the unsaved text went");
  const filed = await takeFile();
  const kept = parse(stored ?? filed);
  if (kept.length === 0) return null;
  return { title: "Unsaved edits were kept", description: kept.map(sentence).join(" ") };
}
