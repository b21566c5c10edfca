import { useEffect, useLayoutEffect, useState, useSyncExternalStore } from "react";
import { toast } from "@/components/ui/use-toast";
import {
  draftBase,
  draftKeeper,
  dropUnsavedDraft,
  flushUnsavedDraft,
  onBeforeRootChange,
  registerOpenEditor,
  rootKey,
  UNWRITTEN_EDITS,
  useFileSystem,
  useNotes,
  type Note,
  type UnsavedDraft,
} from "@/lib/storage";
import { backUpBeforeOverwrite } from "./browserBackup";
import { NoteSaveController, type SaveControllerDeps, type SaveSnapshot } from "./noteSaveController";
import { UNWRITTEN_CHANGES_TITLE } from "./quitHeld";

export interface NoteSaveControllerOptions {
  note: Note | undefined;
  isNew: boolean;
  directory: string;
  autoSave: boolean;
  missingFromList: boolean;
  snapshot: SaveSnapshot;
  onSave?: (note: Note) => void;
  replaceWithDiskNote: (note: Note) => void;
  adoptExternalIdentity: (note: Note) => void;
  adoptExternalMarks: (note: Note) => void;
  /** Text the page kept across a reload, which the editor starts from (read once, at mount). */
  restored?: UnsavedDraft | null;
}

let owners = 0;

/** One save controller per editor instance, kept until the editor unmounts. */
export function useNoteSaveController(options: NoteSaveControllerOptions) {
  const { addNote, updateNote, reloadNote, noteRevisionOnDisk, forgetNote } = useNotes();
  const { rootHandle } = useFileSystem();
  const currentKey = rootHandle ? rootKey(rootHandle) : null;
  const [openedIn] = useState(currentKey);
  const [owner] = useState(() => `editor-${Date.now()}-${++owners}`);

  const deps: SaveControllerDeps = {
    addNote,
    updateNote,
    reloadNote,
    noteRevisionOnDisk,
    forgetNote,
    onSave: options.onSave,
    replaceWithDiskNote: options.replaceWithDiskNote,
    adoptExternalIdentity: options.adoptExternalIdentity,
    adoptExternalMarks: options.adoptExternalMarks,
    toast,
    backUpBeforeOverwrite: async (note) => {
      if (rootHandle) await backUpBeforeOverwrite(rootHandle, note.path);
    },
    isSameRoot: () => currentKey !== null && currentKey === openedIn,
    keepDraft: (model) => {
      if (model && (openedIn === null || currentKey !== openedIn)) return;
      draftKeeper(owner, openedIn ?? "", options.directory)(model);
    },
  };
  const inputs = {
    note: options.note,
    isNew: options.isNew,
    directory: options.directory,
    autoSave: options.autoSave,
    snapshot: options.snapshot,
  };

  const [controller] = useState(() => {
    const restored = options.restored;
    // The editor takes the kept text over: from now on it keeps it (or lets it go) itself.
    if (restored) dropUnsavedDraft(restored.owner);
    const base = restored && options.note ? draftBase(restored, options.note) : undefined;
    return new NoteSaveController(inputs, deps, base);
  });
  controller.setDeps(deps);

  useLayoutEffect(() => {
    controller.update(inputs);
  });

  useEffect(() => {
    controller.activate();
    const unregister = registerOpenEditor(controller);
    // Before another folder is approved, the open note's edits are written to this one; when they
    // cannot be, the folder stays and the edits stay in the editor.
    const unguard = onBeforeRootChange(async () => {
      if ((await controller.settleBeforeLeaving()) === "clean") return true;
      console.warn("The open note had unsaved edits when the folder was to change");
      toast({
        title: UNWRITTEN_CHANGES_TITLE,
        description: UNWRITTEN_EDITS,
        variant: "destructive",
      });
      return false;
    });
    return () => {
      unguard();
      unregister();
      controller.dispose();
      flushUnsavedDraft();
    };
  }, [controller]);

  // Another device may have changed the file meanwhile: look when the note opens and whenever
  // the window comes back.
  const openedId = options.note?.id;
  useEffect(() => {
    if (openedId === undefined) return;
    void controller.checkDisk();
  }, [controller, openedId]);
  useEffect(() => {
    if (options.missingFromList) void controller.checkDisk();
  }, [controller, options.missingFromList]);
  useEffect(() => {
    const onFocus = () => void controller.checkDisk();
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [controller]);

  const view = useSyncExternalStore(controller.subscribe, controller.getView);
  return { ...view, controller };
}
