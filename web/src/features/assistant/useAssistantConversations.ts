import { useCallback } from "react";
import { useWorkspaceFocus } from "@/lib/focus";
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
  const focus = useWorkspaceFocus();
  const { conversations, loaded, updateConversation } = useAssistantSession();
  const key = conversationKey(focus);

  const updateMessages = useCallback((update: MessagesUpdate) => updateConversation(key, update), [key, updateConversation]);
  const setMessages = useCallback((messages: AssistantMessage[]) => updateMessages(() => messages), [updateMessages]);
  const newChat = useCallback(() => setMessages([]), [setMessages]);

  return {
    key,
    label: conversationSubject(focus),
    isNoteConversation: isNoteConversation(focus),
    messages: conversations[key]?.messages ?? NO_MESSAGES,
    setMessages,
    updateMessages,
    newChat,
    loaded,
  };
}
