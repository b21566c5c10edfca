import { createContext, useContext, useMemo, type ReactNode } from "react";
import { useProposalDecisions, type ProposalDecisions } from "./proposals/useProposalDecisions";
import { useApplyEnvironment } from "./useApplyEnvironment";
import { useConversationStore, type ConversationStore } from "./useConversationStore";

export interface AssistantSession extends ConversationStore {
  decisions: ProposalDecisions;
}

const AssistantContext = createContext<AssistantSession | null>(null);

export function useAssistantSession(): AssistantSession {
  const value = useContext(AssistantContext);
  if (!value) throw new Error("useAssistantSession must be used within an AssistantProvider");
  return value;
}

/**
 * The assistant's conversations and running decisions, above every page: the panel is drawn anew with
 * each page, but an apply started on one page lands in the stored conversation whatever page is shown
 * when it ends, and its card stays busy on the next page until then.
 */
export function AssistantProvider({ children }: { children: ReactNode }) {
  const store = useConversationStore();
  const environment = useApplyEnvironment();
  const decisions = useProposalDecisions(store.messagesOf, store.updateConversation, environment);
  const { conversations, loaded, messagesOf, updateConversation } = store;
  const value = useMemo<AssistantSession>(
    () => ({ conversations, loaded, messagesOf, updateConversation, decisions }),
    [conversations, loaded, messagesOf, updateConversation, decisions],
  );
  return <AssistantContext.Provider value={value}>{children}</AssistantContext.Provider>;
}
