import { useCallback, useEffect, useRef, useState } from "react";
import { useWorkspaceFocus } from "@/lib/focus";
import {
  NOTE_DELETED,
  NOTE_PATH_CHANGED,
  useFileSystem,
  type NoteDeletedDetail,
  type NotePathChangedDetail,
} from "@/lib/storage";
import {
  conversationKey,
  conversationSubject,
  isNoteConversation,
  moveNoteConversation,
  readConversations,
  readLocalConversations,
  removeNoteConversation,
  withMessages,
  writeLocalConversations,
} from "./conversations";
import type { AssistantMessage, ConversationsMap } from "./types";

const SAVE_DELAY_MS = 600;
const NO_MESSAGES: AssistantMessage[] = [];

export interface AssistantConversations {
  key: string;
  label: string;
  isNoteConversation: boolean;
  messages: AssistantMessage[];
  setMessages(messages: AssistantMessage[]): void;
  /** Applies `update` to the conversation of `key` as it stands now (a proposal's card may outlive a switch). */
  updateConversation(key: string, update: (messages: AssistantMessage[]) => AssistantMessage[]): void;
  newChat(): void;
  loaded: boolean;
}

export function useAssistantConversations(): AssistantConversations {
  const focus = useWorkspaceFocus();
  const { status, rootHandle, loadAiConversations, saveAiConversations } = useFileSystem();
  const [map, setMap] = useState<ConversationsMap>({});
  const [loaded, setLoaded] = useState(false);
  const key = conversationKey(focus);

  // Loading: the workspace file when storage is ready, else (or when it has none) the local copy.
  useEffect(() => {
    if (status === "uninitialized") return;
    let overtaken = false;
    const load = async (): Promise<ConversationsMap> => {
      if (status === "ready") {
        try {
          const stored = await loadAiConversations(readConversations);
          if (stored) return stored;
        } catch (error) {
          console.warn("Falling back to local storage after an AI conversation load failure", error);
        }
      }
      return readLocalConversations();
    };
    void load().then((result) => {
      if (overtaken) return;
      setMap(result);
      setLoaded(true);
    });
    return () => {
      overtaken = true;
    };
  }, [status, rootHandle, loadAiConversations]);

  // Saving: coalesced bursts; the local copy and the workspace file are written independently.
  const pending = useRef<(() => void) | null>(null);
  useEffect(() => {
    if (!loaded) return;
    const write = () => {
      pending.current = null;
      writeLocalConversations(map);
      if (status === "ready")
        saveAiConversations(map).catch((error) =>
          console.warn("Failed to write AI conversations to the workspace", error),
        );
    };
    pending.current = write;
    const timer = window.setTimeout(write, SAVE_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [map, loaded, status, saveAiConversations]);
  // A change made just before the panel goes (another page, say) is still written.
  useEffect(() => () => pending.current?.(), []);

  useEffect(() => {
    const onMoved = (event: Event) => {
      const { from, to } = (event as CustomEvent<NotePathChangedDetail>).detail;
      setMap((current) => moveNoteConversation(current, from, to));
    };
    const onDeleted = (event: Event) => {
      const { path } = (event as CustomEvent<NoteDeletedDetail>).detail;
      setMap((current) => removeNoteConversation(current, path));
    };
    window.addEventListener(NOTE_PATH_CHANGED, onMoved);
    window.addEventListener(NOTE_DELETED, onDeleted);
    return () => {
      window.removeEventListener(NOTE_PATH_CHANGED, onMoved);
      window.removeEventListener(NOTE_DELETED, onDeleted);
    };
  }, []);

  const updateConversation = useCallback(
    (target: string, update: (messages: AssistantMessage[]) => AssistantMessage[]) =>
      setMap((current) => withMessages(current, target, update(current[target]?.messages ?? []), Date.now())),
    [],
  );
  const setMessages = useCallback(
    (messages: AssistantMessage[]) => updateConversation(key, () => messages),
    [key, updateConversation],
  );
  const newChat = useCallback(() => setMessages([]), [setMessages]);

  return {
    key,
    label: conversationSubject(focus),
    isNoteConversation: isNoteConversation(focus),
    messages: map[key]?.messages ?? NO_MESSAGES,
    setMessages,
    updateConversation,
    newChat,
    loaded,
  };
}
