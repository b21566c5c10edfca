import { useCallback } from "react";
import { useWorkspaceFocusValue } from "@/lib/focus";
import { useAssistantSession } from "./AssistantProvider";
import { conversationKey, conversationSubject, isNoteConversation } from "./conversations";
import type { AssistantMessage } from "./types";

const NO_MESSAGES: AssistantMessage[] = [];

export type MessagesUpdate = (messages: AssistantMessage[]) => AssistantMessage[];

export interface AssistantConversations {
  key: string;
  label: string;
  isNoteConversation: boolean;
  messages: AssistantMessage[];
  setMessages(messages: AssistantMessage[]): void;
  /** Changes the current conversation as it stands when the change is made, not as last drawn. */
  updateMessages(update: MessagesUpdate): void;
  newChat(): void;
  loaded: boolean;
}

/** The conversation of what the user looks at, from the store that outlives the page. */
export function useAssistantConversations(): AssistantConversations {
  // Only what names the conversation is read: it is drawn again when that changes, not for
  // every key typed in the open note.
  const key = useWorkspaceFocusValue(conversationKey);
  const label = useWorkspaceFocusValue(conversationSubject);
  const noteConversation = useWorkspaceFocusValue(isNoteConversation);
  const { conversations, loaded, updateConversation } = useAssistantSession();

  const updateMessages = useCallback(
    (update: MessagesUpdate) => updateConversation(key, update),
    [key, updateConversation],
  );
  const setMessages = useCallback(
    (messages: AssistantMessage[]) => updateMessages(() => messages),
    [updateMessages],
  );
  const newChat = useCallback(() => setMessages([]), [setMessages]);

  return {
    key,
    label,
    isNoteConversation: noteConversation,
    messages: conversations[key]?.messages ?? NO_MESSAGES,
    setMessages,
    updateMessages,
    newChat,
    loaded,
  };
}
