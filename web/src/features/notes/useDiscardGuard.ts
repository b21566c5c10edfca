import { useCallback, useEffect, useRef, useState } from "react";
import { useBlocker } from "react-router";
import { discardOpenEditors, holdOpenEditors } from "@/lib/storage";

/**
 * Guards the open editor's unsaved edits on a page that shows one: an action or a navigation to
 * another address waits while the editor is dirty, and the discard question decides. "Discard
 * changes" throws the edits away for good (a waiting autosave is dropped, not written).
 * `follows(pathname)` names the addresses the page moves to itself while the same editor stays.
 */
export function useDiscardGuard(follows?: (pathname: string) => boolean) {
  const [isDirty, setIsDirty] = useState(false);
  const [waiting, setWaiting] = useState<(() => void) | null>(null);
  const dirtyRef = useRef(false);
  const followsRef = useRef(follows);
  useEffect(() => {
    dirtyRef.current = isDirty;
  }, [isDirty]);
  useEffect(() => {
    followsRef.current = follows;
  });

  const blocker = useBlocker(
    ({ currentLocation, nextLocation }) =>
      dirtyRef.current &&
      currentLocation.pathname !== nextLocation.pathname &&
      !followsRef.current?.(nextLocation.pathname),
  );

  const guard = useCallback((action: () => void) => {
    if (dirtyRef.current) setWaiting(() => action);
    else action();
  }, []);

  const keepEditing = () => {
    setWaiting(null);
    if (blocker.state === "blocked") blocker.reset();
  };
  const discard = () => {
    discardOpenEditors();
    dirtyRef.current = false;
    setIsDirty(false);
    if (blocker.state === "blocked") {
      blocker.proceed();
      return;
    }
    const action = waiting;
    setWaiting(null);
    action?.();
  };

  const open = waiting !== null || blocker.state === "blocked";
  useEffect(() => {
    if (!open) return;
    holdOpenEditors(true);
    return () => holdOpenEditors(false);
  }, [open]);

  return {
    isDirty,
    setIsDirty,
    guard,
    dialog: { open, onKeepEditing: keepEditing, onDiscard: discard },
  };
}
