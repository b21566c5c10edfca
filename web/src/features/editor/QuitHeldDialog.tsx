import { useSyncExternalStore } from "react";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "@/components/ui/alert-dialog";
import {
  closeQuitHeld,
  isQuitHeldShown,
  QUIT_HELD_TEXT,
  UNWRITTEN_CHANGES_TITLE,
  subscribeQuitHeld,
} from "./save/quitHeld";

/** Rendered once for the whole page: a quit from the tray can be called off on any screen. */
export function QuitHeldDialog() {
  const open = useSyncExternalStore(subscribeQuitHeld, isQuitHeldShown, isQuitHeldShown);
  return (
    <AlertDialog open={open} onOpenChange={(next) => !next && closeQuitHeld()}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{UNWRITTEN_CHANGES_TITLE}</AlertDialogTitle>
          <AlertDialogDescription>{QUIT_HELD_TEXT}</AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogAction autoFocus onClick={closeQuitHeld}>
            Keep editing
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
