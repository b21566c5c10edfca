import { invokeRaw, isDesktopEnvironment, listen } from "@/lib/bridge";
import { keepOpenEditorsBeforeQuit, rememberKeptAtQuit } from "@/lib/storage";

/** Sent by the desktop shell when the user quits from the tray; it waits a bounded time for the answer. */
export const QUIT_REQUESTED_EVENT = "plumea://quit-requested";
/** Tells the shell the page is alive and writing: its short wait for a hung page becomes a longer one. */
export const WRITING_BEFORE_QUIT = "shell.app.writing_before_quit";
export const READY_TO_QUIT = "shell.app.ready_to_quit";

let uninstall: (() => void) | null = null;

/**
 * Before the program quits, every open editor's unsaved text is written (autosave on or off);
 * text that cannot be written to its note is kept beside it as a conflict copy, or in the page's
 * storage, and the next start says where it went. The answer tells the shell it may end now (it
 * also ends on its own once its wait is over). It is installed when the page starts, so the shell
 * is answered at once when no editor is open.
 */
export function installQuitGuard(): () => void {
  if (uninstall || !isDesktopEnvironment()) return uninstall ?? (() => undefined);
  const stop = listen(QUIT_REQUESTED_EVENT, () => {
    invokeRaw(WRITING_BEFORE_QUIT).catch((error: unknown) =>
      console.error("Failed to tell the shell the notes are being written", error),
    );
    void keepOpenEditorsBeforeQuit()
      .then((outcomes) => {
        if (outcomes.some((outcome) => outcome.kind !== "clean"))
          console.warn("The open note had edits that could not be written to it before quitting");
        return rememberKeptAtQuit(outcomes);
      })
      .catch((error: unknown) => console.error("Failed to write the pending notes before quitting", error))
      .finally(() => {
        invokeRaw(READY_TO_QUIT).catch((error: unknown) =>
          console.error("Failed to tell the shell to quit", error),
        );
      });
  });
  uninstall = () => {
    stop();
    uninstall = null;
  };
  return uninstall;
}
