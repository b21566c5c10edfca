import { useCallback, useState } from "react";
import { formatAiError } from "@/lib/ai";
import type { AssistantMessage } from "../types";
import type { ApplyEnvironment, ApplyOutcome } from "./apply";
import { applyProposal } from "./apply";
import type { Proposal } from "./types";

export interface ProposalDecisions {
  busyId: string | null;
  apply(messageId: string, proposal: Proposal): Promise<void>;
  cancel(messageId: string): void;
  undo(messageId: string): Promise<void>;
}

type UpdateConversation = (update: (messages: AssistantMessage[]) => AssistantMessage[]) => void;

/** Failures show the error's own words; anything else is read as an AI failure, request id and all. */
export const failureText = (failure: unknown): string =>
  failure instanceof Error ? failure.message : formatAiError(failure);

/**
 * `updateConversation` writes into the conversation the message belongs to as it stands at that moment, so
 * a question asked while an apply runs is kept.
 */
export function useProposalDecisions(
  messages: AssistantMessage[],
  updateConversation: UpdateConversation,
  environment: () => ApplyEnvironment,
  run: (proposal: unknown, env: ApplyEnvironment) => Promise<ApplyOutcome> = applyProposal,
): ProposalDecisions {
  const [busyId, setBusyId] = useState<string | null>(null);

  const change = useCallback(
    (id: string, edit: (message: AssistantMessage) => AssistantMessage) =>
      updateConversation((current) =>
        current.map((message) => (message.id === id ? edit(message) : message)),
      ),
    [updateConversation],
  );

  const apply = useCallback(
    async (id: string, proposal: Proposal) => {
      setBusyId(id);
      try {
        const outcome = await run(proposal, environment());
        change(id, (message) => {
          const next: AssistantMessage = {
            ...message,
            proposalStatus: "applied",
            content: outcome.summary,
            proposal,
          };
          if (outcome.undo) next.undo = outcome.undo;
          else delete next.undo;
          return next;
        });
      } catch (failure) {
        change(id, (message) => ({ ...message, proposalStatus: "failed", content: failureText(failure) }));
      } finally {
        setBusyId(null);
      }
    },
    [change, environment, run],
  );

  const undo = useCallback(
    async (id: string) => {
      const undoProposal = messages.find((message) => message.id === id)?.undo;
      if (!undoProposal) return;
      setBusyId(id);
      try {
        const outcome = await run(undoProposal, environment());
        change(id, (message) => {
          const next: AssistantMessage = { ...message, proposalStatus: "undone", content: outcome.summary };
          delete next.undo;
          return next;
        });
      } catch (failure) {
        change(id, (message) => {
          const next: AssistantMessage = {
            ...message,
            proposalStatus: "failed",
            content: failureText(failure),
          };
          delete next.undo;
          return next;
        });
      } finally {
        setBusyId(null);
      }
    },
    [messages, change, environment, run],
  );

  const cancel = useCallback(
    (id: string) =>
      change(id, (message) => ({
        ...message,
        proposalStatus: "cancelled",
        content: "Cancelled. Nothing was changed.",
      })),
    [change],
  );

  return { busyId, apply, cancel, undo };
}
