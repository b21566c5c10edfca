import { act, render, renderHook, screen } from "@testing-library/react";
import { useCallback, useRef, useState } from "react";
import { expect, it, vi } from "vitest";
import type { ApplyOutcome } from "../proposals/apply";
import type { Proposal } from "../proposals/types";
import { useProposalDecisions } from "../proposals/useProposalDecisions";
import { ProposalCard } from "../review/ProposalCard";
import type { AssistantMessage } from "../types";

const edit: Proposal = { kind: "edit_note", path: "Plan.md", before: "one\n", after: "two\n" };
const reverse: Proposal = { kind: "edit_note", path: "Plan.md", before: "two\n", after: "one\n" };

it("an undone edit's card says it was undone, beside its Undone badge", async () => {
  // The reverse edit's own outcome is worded as an apply, as the real apply words it.
  const run = vi.fn(async (): Promise<ApplyOutcome> => ({
    summary: "Applied the edit to Plan.md",
    undo: reverse,
  }));
  const { result } = renderHook(() => {
    const [messages, setMessages] = useState<AssistantMessage[]>([
      {
        id: "p1",
        role: "proposal",
        content: "Proposed",
        createdAt: 1,
        proposal: edit,
        proposalStatus: "pending",
      },
    ]);
    const latest = useRef(messages);
    latest.current = messages;
    const messagesOf = useCallback(() => latest.current, []);
    const update = useCallback(
      (_key: string, change: (messages: AssistantMessage[]) => AssistantMessage[]) => setMessages(change),
      [],
    );
    return { messages, decisions: useProposalDecisions(messagesOf, update, () => ({}) as never, run) };
  });
  await act(() => result.current.decisions.apply("k", "p1", edit));
  await act(() => result.current.decisions.undo("k", "p1"));

  const [message] = result.current.messages;
  expect(message).toMatchObject({ proposalStatus: "undone", content: "Undid the edit to Plan.md" });
  render(
    <ProposalCard
      proposal={message.proposal!}
      status={message.proposalStatus!}
      outcome={message.content}
      busy={false}
      onApply={vi.fn()}
      onCancel={vi.fn()}
      onUndo={vi.fn()}
    />,
  );
  expect(screen.getByText("Undone")).toBeInTheDocument();
  expect(screen.getByText("Undid the edit to Plan.md")).toBeInTheDocument();
  expect(screen.queryByText(/^Applied/)).toBeNull();
});
