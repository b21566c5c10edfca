import { invokeRaw, isDesktopEnvironment, listen } from "@/lib/bridge";
import { keepOpenEditorsBeforeQuit, rememberKeptAtQuit, type QuitOutcome } from "@/lib/storage";
import { showQuitHeld } from "./quitHeld";

/** Sent by the desktop shell when the user quits from the tray; it waits a bounded time for the answer. */
export const QUIT_REQUESTED_EVENT = "plumea://quit-requested";
/** Tells the shell the page is alive and writing: its short wait for a hung page becomes a longer one. */
export const WRITING_BEFORE_QUIT = "shell.app.writing_before_quit";
export const READY_TO_QUIT = "shell.app.ready_to_quit";
/** Calls the quit off and brings the window back: text is still held that nothing could be written to. */
export const STAY_OPEN = "shell.app.stay_open";

let uninstall: (() => void) | null = null;

/**
 * Before the program quits, every open editor's unsaved text is written (autosave on or off);
 * text that cannot be written to its note is kept beside it as a conflict copy, and the next
 * start says where it went. Text that not even a copy could take would live on only in the page's
 * storage, which the web view may never write to disk when the program ends right after: then the
 * quit is called off, the window comes back with the question, and the text stays in the editor.
 * Otherwise the answer tells the shell it may end now (it also ends on its own once its wait is
 * over). It is installed when the page starts, so the shell is answered at once when no editor is
 * open.
 */
export function installQuitGuard(): () => void {
  if (uninstall || !isDesktopEnvironment()) return uninstall ?? (() => undefined);
  const stop = listen(QUIT_REQUESTED_EVENT, () => {
    invokeRaw(WRITING_BEFORE_QUIT).catch((error: unknown) =>
      console.error("Failed to tell the shell the notes are being written", error),
    );
    void keepOpenEditorsBeforeQuit()
      .catch((error: unknown): QuitOutcome[] => {
        console.error("Failed to write the pending notes before quitting", error);
        return [];
      })
      .then(answer);
  });
  uninstall = () => {
    stop();
    uninstall = null;
  };
  return uninstall;
}

async function answer(outcomes: readonly QuitOutcome[]): Promise<void> {
  if (outcomes.some((outcome) => outcome.kind !== "clean"))
    console.warn("The open note had edits that could not be written to it before quitting");
  const held = outcomes.some((outcome) => outcome.kind === "held");
  // Only copies already made are told of at the next start; held text stays in the editor.
  await rememberKeptAtQuit(outcomes).catch(
    (error: unknown) => console.error("Failed to note where the unsaved text went", error),
  );
  if (held) {
    showQuitHeld();
    invokeRaw(STAY_OPEN).catch((error: unknown) => console.error("Failed to call the quit off", error));
    return;
  }
  invokeRaw(READY_TO_QUIT).catch((error: unknown) => console.error("Failed to tell the shell to quit", error));
}
