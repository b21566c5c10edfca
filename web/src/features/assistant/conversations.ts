import { isStoredMessage, pruneConversations } from "@/lib/storage";
import type { SectionId, WorkspaceFocus } from "@/lib/focus";
import { isValidProposal } from "./proposals/validity";
import { PROPOSAL_STATUSES, type ProposalStatus } from "./proposals/types";
import type { AssistantMessage, ConversationsMap, MessageRole } from "./types";

export const CONVERSATIONS_STORAGE_KEY = "plumea-ai-conversations";

const SECTION_NAMES: Record<SectionId, string> = {
  notes: "Notes",
  todos: "To-Do",
  calendar: "Calendar",
  "vision-board": "Vision Board",
  constellations: "Constellations",
  tags: "Tags",
  settings: "Settings",
  "markdown-cheatsheet": "Markdown Cheat Sheet",
};

/** One conversation per saved note, one per section (a new, unsaved note shares its section's). */
export function conversationKey(focus: WorkspaceFocus): string {
  const target = focus.target;
  if (target?.kind === "note" && target.path) return `note:${target.path}`;
  return `section:${focus.section}`;
}

export function conversationSubject(focus: WorkspaceFocus): string {
  const target = focus.target;
  if (target?.kind === "note" && target.title.trim() !== "") return target.title;
  return SECTION_NAMES[focus.section] ?? "Notes";
}

export const isNoteConversation = (focus: WorkspaceFocus): boolean =>
  focus.target?.kind === "note" && Boolean(focus.target.path);

const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value);

function readMessage(value: unknown): AssistantMessage | null {
  if (!isRecord(value) || !isStoredMessage(value)) return null;
  const { id, role, content, createdAt } = value as Pick<
    AssistantMessage,
    "id" | "role" | "content" | "createdAt"
  >;
  const message: AssistantMessage = { id, role: role as MessageRole, content, createdAt };
  if (typeof value.toolName === "string") message.toolName = value.toolName;
  if (value.failed === true) message.failed = true;
  if (isValidProposal(value.proposal)) message.proposal = value.proposal;
  if ((PROPOSAL_STATUSES as readonly unknown[]).includes(value.proposalStatus))
    message.proposalStatus = value.proposalStatus as ProposalStatus;
  if (isValidProposal(value.undo)) message.undo = value.undo;
  return message;
}

/** The well-formed part of a stored envelope; everything else is dropped, never repaired. */
export function readConversations(stored: unknown): ConversationsMap {
  const map: ConversationsMap = {};
  if (!isRecord(stored) || !isRecord(stored.conversations)) return map;
  for (const [key, value] of Object.entries(stored.conversations)) {
    if (!isRecord(value)) continue;
    const raw = Array.isArray(value.messages) ? value.messages : [];
    const messages = raw.map(readMessage).filter((message): message is AssistantMessage => message !== null);
    if (messages.length === 0) continue;
    const updatedAt =
      typeof value.updatedAt === "number" && Number.isFinite(value.updatedAt)
        ? value.updatedAt
        : messages[messages.length - 1].createdAt;
    map[key] = { messages, updatedAt };
  }
  return map;
}

export function readLocalConversations(): ConversationsMap {
  let raw: string | null;
  try {
    raw = window.localStorage.getItem(CONVERSATIONS_STORAGE_KEY);
  } catch (error) {
    console.warn("Failed to read AI conversations from local storage", error);
    return {};
  }
  if (raw === null) return {};
  try {
    return readConversations(JSON.parse(raw));
  } catch (error) {
    console.warn("Failed to read AI conversations from local storage", error);
    return {};
  }
}

export function writeLocalConversations(map: ConversationsMap): void {
  try {
    window.localStorage.setItem(CONVERSATIONS_STORAGE_KEY, JSON.stringify(pruneConversations(map)));
  } catch (error) {
    console.warn("Failed to write AI conversations to local storage", error);
  }
}

/** The map with the key's conversation set to `messages`; an empty list removes it. */
export function withMessages(
  map: ConversationsMap,
  key: string,
  messages: AssistantMessage[],
  now: number,
): ConversationsMap {
  const next = { ...map };
  if (messages.length === 0) delete next[key];
  else next[key] = { messages, updatedAt: now };
  return next;
}

/** A renamed or moved note takes its conversation along, replacing whatever sat at the new path. */
export function moveNoteConversation(map: ConversationsMap, from: string, to: string): ConversationsMap {
  const source = map[`note:${from}`];
  if (!source || from === to) return map;
  const next = { ...map, [`note:${to}`]: source };
  delete next[`note:${from}`];
  return next;
}

export function removeNoteConversation(map: ConversationsMap, path: string): ConversationsMap {
  if (!(`note:${path}` in map)) return map;
  const next = { ...map };
  delete next[`note:${path}`];
  return next;
}
