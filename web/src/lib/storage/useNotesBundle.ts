/* eslint-disable react-hooks/set-state-in-effect -- the lists mirror a file that lives outside React: its effects reset and fill them when the root changes. */
import { useCallback, useEffect, useState } from "react";
import { v4 as uuidv4 } from "uuid";
import { useFileSystem } from "./FileSystemProvider";
import {
  defaultTags,
  defaultVisionBoards,
  NEW_TAG_COLOR,
  type BoardItem,
  type Tag,
  type VisionBoard,
} from "./noteTypes";
import type { NotesBundle } from "./sidecarFiles";
import type { StorageRoot } from "./types";
import { useLatest } from "./useLatest";

/**
 * The folder's tag list and vision boards (its notes bundle): loaded per root before anything is
 * saved to it, saved on every change, and merged with another device's changes as they are found.
 * `bundleRoot` is the root whose lists are loaded (undefined while loading, null without a root).
 */
export function useNotesBundle(readyRoot: StorageRoot | null) {
  const fileSystem = useFileSystem();
  const { status: storageStatus, loadNotesBundle, saveNotesBundle, sidecar } = fileSystem;
  const [tags, setTags] = useState<Tag[]>(defaultTags);
  const [visionBoards, setVisionBoards] = useState<VisionBoard[]>(defaultVisionBoards);
  const [bundleRoot, setBundleRoot] = useState<StorageRoot | null | undefined>(undefined);
  const [bundleAttempt, setBundleAttempt] = useState(0);
  const tagsRef = useLatest(tags);
  const boardsRef = useLatest(visionBoards);
  const rootRef = useLatest(readyRoot);

  /** Reads the lists again (after a file that could not be read). */
  const retryBundle = useCallback(() => setBundleAttempt((n) => n + 1), []);

  // Once this folder's lists are loaded, the other side's changes to them are merged in as found.
  useEffect(() => {
    if (!readyRoot || bundleRoot !== readyRoot) return;
    const detachTags = sidecar.attachStore(readyRoot, "tags", {
      current: () => tagsRef.current,
      adopt: (merge) => {
        // The ref first: a load that resolves tag names right after this uses the merged list.
        tagsRef.current = merge(tagsRef.current) as Tag[];
        setTags((current) => merge(current) as Tag[]);
      },
    });
    const detachBoards = sidecar.attachStore(readyRoot, "visionBoards", {
      current: () => boardsRef.current,
      adopt: (merge) => setVisionBoards((current) => merge(current) as VisionBoard[]),
    });
    return () => {
      detachTags();
      detachBoards();
    };
  }, [readyRoot, bundleRoot, sidecar, tagsRef, boardsRef]);

  // Tag list and boards: loaded per root before anything is saved to it.
  useEffect(() => {
    if (storageStatus === "uninitialized") return;
    setBundleRoot(undefined);
    if (!readyRoot) {
      setBundleRoot(null);
      return;
    }
    let stale = false;
    void (async () => {
      try {
        const bundle = await loadNotesBundle();
        if (stale) return;
        if (bundle) {
          // A list whose entries are all something else than tags is the user's, not empty.
          setTags(bundle.tags.length > 0 || bundle.otherTagEntries > 0 ? bundle.tags : defaultTags());
          // So is a boards file whose boards are all of another shape: the default board is not added to it.
          const boardsUnreadable = (fileSystem.sidecar.unreadableRecords(readyRoot).board ?? 0) > 0;
          setVisionBoards(
            bundle.visionBoards.length > 0 || boardsUnreadable ? bundle.visionBoards : defaultVisionBoards(),
          );
        } else if (
          fileSystem.sidecar.blockedFiles(readyRoot).some((block) => block.group === "notes-bundle")
        ) {
          // A file that exists but cannot be read: the lists stay as they are, and its saves wait.
          console.error("Failed to load tags and vision boards", fileSystem.lastError);
        } else {
          setTags(defaultTags());
          setVisionBoards(defaultVisionBoards());
        }
      } catch (error) {
        console.error("Failed to load tags and vision boards", error);
      }
      if (!stale) setBundleRoot(readyRoot);
    })();
    return () => {
      stale = true;
    };
    // loadNotesBundle changes with the root, which is already a dependency.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [storageStatus, readyRoot, bundleAttempt]);

  useEffect(() => {
    if (!readyRoot || bundleRoot !== readyRoot) return;
    saveNotesBundle({ tags, visionBoards }).catch((error) =>
      console.error("Error saving tags and vision boards", error),
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [tags, visionBoards, bundleRoot]);

  const addTag = useCallback((input: { name: string; color: string }): Tag => {
    const tag: Tag = { id: uuidv4(), name: input.name || "New Tag", color: input.color || NEW_TAG_COLOR };
    setTags((current) => [...current, tag]);
    return tag;
  }, []);

  const updateTag = useCallback((id: string, changes: Partial<Omit<Tag, "id">>) => {
    setTags((current) => current.map((tag) => (tag.id === id ? { ...tag, ...changes } : tag)));
  }, []);

  const addVisionBoard = useCallback(
    async (input: { name?: string; items?: BoardItem[] }): Promise<VisionBoard> => {
      const board: VisionBoard = {
        id: uuidv4(),
        name: input.name || "New Vision Board",
        items: input.items ?? [],
      };
      setVisionBoards((current) => [...current, board]);
      return board;
    },
    [],
  );

  const updateVisionBoard = useCallback((id: string, changes: Partial<Omit<VisionBoard, "id">>) => {
    setVisionBoards((current) =>
      current.map((board) => (board.id === id ? { ...board, ...changes } : board)),
    );
  }, []);

  const deleteVisionBoard = useCallback((id: string) => {
    setVisionBoards((current) => current.filter((board) => board.id !== id));
  }, []);

  const persistBundle = useCallback(
    async (bundle?: NotesBundle): Promise<void> => {
      if (!rootRef.current) return;
      await saveNotesBundle(bundle ?? { tags: tagsRef.current, visionBoards: boardsRef.current });
    },
    [rootRef, saveNotesBundle, tagsRef, boardsRef],
  );

  return {
    tags,
    setTags,
    tagsRef,
    visionBoards,
    boardsRef,
    bundleRoot,
    retryBundle,
    addTag,
    updateTag,
    addVisionBoard,
    updateVisionBoard,
    deleteVisionBoard,
    persistBundle,
  };
}
