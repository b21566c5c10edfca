import type { Proposal, ProposalStatus } from "./proposals/types";

export const MESSAGE_ROLES = ["user", "assistant", "tool", "proposal"] as const;
export type MessageRole = (typeof MESSAGE_ROLES)[number];

export interface AssistantMessage {
  id: string;
  role: MessageRole;
  /** The question, the answer (Markdown), an activity line, or a proposal's summary and later its outcome. */
  content: string;
  /** Milliseconds since 1970. */
  createdAt: number;
  /** Activity lines: the tool's name, or "stopped" or "limit". */
  toolName?: string;
  failed?: true;
  proposal?: Proposal;
  proposalStatus?: ProposalStatus;
  /** An applied proposal's undo. */
  undo?: Proposal;
}

export interface AssistantConversation {
  messages: AssistantMessage[];
  updatedAt: number;
}

export type ConversationsMap = Record<string, AssistantConversation>;

/** A random version-4 UUID, or the clock and random digits where the platform has no UUID source. */
export function newId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return `${Date.now()}-${Math.random().toString(16).slice(2, 10)}`;
}
