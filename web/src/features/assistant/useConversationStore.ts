import { useCallback, useEffect, useRef, useState } from "react";
import {
  NOTE_DELETED,
  NOTE_PATH_CHANGED,
  onBeforeRootChange,
  useFileSystem,
  type NoteDeletedDetail,
  type NotePathChangedDetail,
  type StorageRoot,
} from "@/lib/storage";
import {
  moveNoteConversation,
  readConversations,
  readLocalConversations,
  removeNoteConversation,
  withMessages,
  writeLocalConversations,
} from "./conversations";
import { useLatest } from "./useLatest";
import type { AssistantMessage, ConversationsMap } from "./types";

const SAVE_DELAY_MS = 600;

export type UpdateConversation = (
  key: string,
  update: (messages: AssistantMessage[]) => AssistantMessage[],
) => void;

export interface ConversationStore {
  conversations: ConversationsMap;
  loaded: boolean;
  /** The messages of `key` as the store last made them, read at the moment of the call. */
  messagesOf(key: string): AssistantMessage[];
  /** Applies `update` to the conversation of `key` as it stands when the update is made. */
  updateConversation: UpdateConversation;
}

/**
 * Every conversation of the storage root, loaded when the folder changes and saved shortly after each
 * change. A load for a new folder holds back every save until it ends, so one folder's conversations
 * never reach another's file.
 */
export function useConversationStore(): ConversationStore {
  const fs = useFileSystem();
  const fsRef = useLatest(fs);
  const { status, rootHandle } = fs;
  const [conversations, setConversations] = useState<ConversationsMap>({});
  const [loaded, setLoaded] = useState(false);
  const current = useRef(conversations);
  const loadGeneration = useRef(0);
  const loadedGeneration = useRef(-1);
  const loadedRoot = useRef<StorageRoot | null>(null);
  const pending = useRef<(() => void) | null>(null);
  // The folder whose conversation file the loaded conversations follow.
  const [fileRoot, setFileRoot] = useState<StorageRoot | null>(null);

  const started = status !== "uninitialized";
  useEffect(() => {
    if (!started) return;
    // Whatever was still waiting belonged to the folder before; it was settled before the change.
    pending.current = null;
    const generation = ++loadGeneration.current;
    const load = async (): Promise<ConversationsMap> => {
      const storage = fsRef.current;
      if (storage.status === "ready") {
        try {
          const stored = await storage.loadAiConversations(readConversations);
          if (stored) return stored;
        } catch (error) {
          console.warn("Falling back to local storage after an AI conversation load failure", error);
        }
      }
      return readLocalConversations();
    };
    void load().then((result) => {
      if (generation !== loadGeneration.current) return;
      loadedGeneration.current = generation;
      loadedRoot.current = rootHandle;
      current.current = result;
      setConversations(result);
      setFileRoot(fsRef.current.status === "ready" ? rootHandle : null);
      setLoaded(true);
    });
  }, [started, rootHandle, fsRef]);

  useEffect(() => {
    if (!loaded || loadedGeneration.current !== loadGeneration.current) return;
    const root = loadedRoot.current;
    const write = () => {
      pending.current = null;
      writeLocalConversations(conversations);
      const storage = fsRef.current;
      if (storage.status === "ready" && storage.rootHandle === root)
        storage
          .saveAiConversations(conversations)
          .catch((error) => console.warn("Failed to write AI conversations to the workspace", error));
    };
    pending.current = write;
    const timer = window.setTimeout(write, SAVE_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [conversations, loaded, status, fsRef]);

  // Conversations another device added or continued in this folder's file come in as it is read again.
  useEffect(() => {
    if (!fileRoot || fileRoot !== rootHandle) return;
    const envelope = (map: ConversationsMap) => ({ version: 1, conversations: map });
    return fsRef.current.sidecar.attachStore(fileRoot, "aiConversations", {
      current: () => envelope(current.current),
      adopt: (merge) =>
        setConversations((map) => {
          const stored = envelope(map);
          const merged = merge(stored);
          if (merged === stored) return map;
          current.current = readConversations(merged);
          return current.current;
        }),
    });
  }, [fileRoot, rootHandle, fsRef]);

  // Changes still waiting go to their own folder before another one is chosen, and before the page goes.
  useEffect(
    () =>
      onBeforeRootChange(async () => {
        pending.current?.();
        return true;
      }),
    [],
  );
  useEffect(() => () => pending.current?.(), []);

  const updateConversation = useCallback<UpdateConversation>(
    (key, update) =>
      setConversations((map) => {
        const next = withMessages(map, key, update(map[key]?.messages ?? []), Date.now());
        current.current = next;
        return next;
      }),
    [],
  );

  useEffect(() => {
    const change = (edit: (map: ConversationsMap) => ConversationsMap) =>
      setConversations((map) => (current.current = edit(map)));
    const onMoved = (event: Event) => {
      const { from, to } = (event as CustomEvent<NotePathChangedDetail>).detail;
      change((map) => moveNoteConversation(map, from, to));
    };
    const onDeleted = (event: Event) => {
      const { path } = (event as CustomEvent<NoteDeletedDetail>).detail;
      change((map) => removeNoteConversation(map, path));
    };
    window.addEventListener(NOTE_PATH_CHANGED, onMoved);
    window.addEventListener(NOTE_DELETED, onDeleted);
    return () => {
      window.removeEventListener(NOTE_PATH_CHANGED, onMoved);
      window.removeEventListener(NOTE_DELETED, onDeleted);
    };
  }, []);

  const messagesOf = useCallback((key: string) => current.current[key]?.messages ?? [], []);

  return { conversations, loaded, messagesOf, updateConversation };
}
