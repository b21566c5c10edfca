import { useCallback, useMemo, useRef, useState } from "react";
import { formatAiError } from "@/lib/ai";
import type { AssistantMessage } from "../types";
import type { ApplyEnvironment, ApplyOutcome } from "./apply";
import { applyProposal } from "./apply";
import type { Proposal } from "./types";

export interface ProposalDecisions {
  /** The proposal messages whose apply or undo is running. */
  busyIds: ReadonlySet<string>;
  apply(key: string, messageId: string, proposal: Proposal): Promise<void>;
  cancel(key: string, messageId: string): void;
  undo(key: string, messageId: string): Promise<void>;
}

type UpdateConversation = (key: string, update: (messages: AssistantMessage[]) => AssistantMessage[]) => void;

/** Failures show the error's own words; anything else is read as an AI failure, request id and all. */
export const failureText = (failure: unknown): string =>
  failure instanceof Error ? failure.message : formatAiError(failure);

const statusOf = (message: AssistantMessage | undefined) => message?.proposalStatus ?? "pending";

/**
 * What an undone card says. Undoing an edit applies the reverse edit, whose own outcome reads
 * as if the edit had just been made; every other undo's outcome already names what it did.
 */
export const undoneText = (undo: Proposal, summary: string): string =>
  undo.kind === "edit_note" ? `Undid the edit to ${undo.path}` : summary;

/**
 * Each card's apply and undo run once and on their own: a card is busy by itself, and a proposal whose
 * apply (or undo) has started is never run again, whatever the card shows meanwhile. Outcomes are written
 * by message id into the conversation as it stands when they arrive, so a question asked meanwhile is kept.
 */
export function useProposalDecisions(
  messagesOf: (key: string) => AssistantMessage[],
  updateConversation: UpdateConversation,
  environment: () => ApplyEnvironment,
  run: (proposal: unknown, env: ApplyEnvironment) => Promise<ApplyOutcome> = applyProposal,
): ProposalDecisions {
  const [busyIds, setBusyIds] = useState<ReadonlySet<string>>(() => new Set());
  const applied = useRef(new Set<string>());
  const undone = useRef(new Set<string>());

  const setBusy = useCallback((id: string, busy: boolean) => {
    setBusyIds((ids) => {
      const next = new Set(ids);
      if (busy) next.add(id);
      else next.delete(id);
      return next;
    });
  }, []);

  const change = useCallback(
    (key: string, id: string, edit: (message: AssistantMessage) => AssistantMessage) =>
      updateConversation(key, (current) =>
        current.map((message) => (message.id === id ? edit(message) : message)),
      ),
    [updateConversation],
  );

  const apply = useCallback(
    async (key: string, id: string, proposal: Proposal) => {
      const message = messagesOf(key).find((candidate) => candidate.id === id);
      if (!message || statusOf(message) !== "pending" || applied.current.has(id)) return;
      applied.current.add(id);
      setBusy(id, true);
      try {
        const outcome = await run(proposal, environment());
        change(key, id, (current) => {
          const next: AssistantMessage = {
            ...current,
            proposalStatus: "applied",
            content: outcome.summary,
            proposal,
          };
          if (outcome.undo) next.undo = outcome.undo;
          else delete next.undo;
          return next;
        });
      } catch (failure) {
        change(key, id, (current) => ({
          ...current,
          proposalStatus: "failed",
          content: failureText(failure),
        }));
      } finally {
        setBusy(id, false);
      }
    },
    [messagesOf, change, environment, run, setBusy],
  );

  const undo = useCallback(
    async (key: string, id: string) => {
      const message = messagesOf(key).find((candidate) => candidate.id === id);
      const undoProposal = message?.undo;
      if (!undoProposal || statusOf(message) !== "applied" || undone.current.has(id)) return;
      undone.current.add(id);
      setBusy(id, true);
      try {
        const outcome = await run(undoProposal, environment());
        change(key, id, (current) => {
          const next: AssistantMessage = {
            ...current,
            proposalStatus: "undone",
            content: undoneText(undoProposal, outcome.summary),
          };
          delete next.undo;
          return next;
        });
      } catch (failure) {
        change(key, id, (current) => {
          const next: AssistantMessage = {
            ...current,
            proposalStatus: "failed",
            content: failureText(failure),
          };
          delete next.undo;
          return next;
        });
      } finally {
        setBusy(id, false);
      }
    },
    [messagesOf, change, environment, run, setBusy],
  );

  const cancel = useCallback(
    (key: string, id: string) => {
      if (applied.current.has(id)) return;
      change(key, id, (message) =>
        statusOf(message) === "pending"
          ? { ...message, proposalStatus: "cancelled", content: "Cancelled. Nothing was changed." }
          : message,
      );
    },
    [change],
  );

  return useMemo(() => ({ busyIds, apply, cancel, undo }), [busyIds, apply, cancel, undo]);
}
