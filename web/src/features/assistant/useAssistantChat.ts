import { useCallback, useEffect, useRef, useState } from "react";
import {
  cancelOpenAiStream,
  formatAiError,
  getOpenAiKeyStatus,
  loadModelSettings,
  streamOpenAiText,
} from "@/lib/ai";
import { isDesktopEnvironment } from "@/lib/storage";
import { currentViewMessage, type CurrentViewContext } from "./currentView";
import { assistantInstructions, type ToolDefinition } from "./tools";
import { ToolRoundsExceededError, runToolLoop, type ExecuteTool, type MessageItem } from "./toolLoop";
import { newId, type AssistantMessage } from "./types";

export type ChatStatus = "idle" | "sending" | "error";
export type Availability = "checking" | "ready" | "no-backend" | "no-key";

export interface AssistantChatOptions {
  conversationKey: string;
  messages: AssistantMessage[];
  /** Changes the conversation as it stands at that moment, so a card's outcome written meanwhile stays. */
  onMessagesChange: (update: (messages: AssistantMessage[]) => AssistantMessage[]) => void;
  executeTool: ExecuteTool;
  tools: ToolDefinition[];
  currentView: CurrentViewContext;
}

export interface AssistantChat {
  status: ChatStatus;
  streamingText: string;
  error: string | null;
  availability: Availability;
  currentViewLabel: string;
  sendMessage(text: string): void;
  retry(): void;
  cancel(): void;
  canRetry: boolean;
}

/** Availability is asked once per panel: outside the shell there is no backend; a failed check means no key. */
function useAvailability(): Availability {
  const [availability, setAvailability] = useState<Availability>(() =>
    isDesktopEnvironment() ? "checking" : "no-backend",
  );
  useEffect(() => {
    if (!isDesktopEnvironment()) return;
    let live = true;
    getOpenAiKeyStatus().then(
      (status) => live && setAvailability(status.saved ? "ready" : "no-key"),
      () => live && setAvailability("no-key"),
    );
    return () => {
      live = false;
    };
  }, []);
  return availability;
}

export function useAssistantChat(options: AssistantChatOptions): AssistantChat {
  const { conversationKey, messages } = options;
  const availability = useAvailability();
  const [status, setStatus] = useState<ChatStatus>("idle");
  const [streamingText, setStreamingText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const runCounter = useRef(0);
  const activeStream = useRef<string | null>(null);
  const stopped = useRef(false);
  const live = useRef("");
  const latest = useRef(options);
  useEffect(() => {
    latest.current = options;
  });

  const abandonStream = useCallback(() => {
    runCounter.current += 1;
    const streamId = activeStream.current;
    activeStream.current = null;
    if (streamId) cancelOpenAiStream(streamId).catch(() => undefined);
  }, []);

  // A switch of conversation drops the running question; so does the panel going away.
  const [shownKey, setShownKey] = useState(conversationKey);
  if (shownKey !== conversationKey) {
    setShownKey(conversationKey);
    setStatus("idle");
    setError(null);
    setStreamingText("");
  }
  useEffect(() => abandonStream, [conversationKey, abandonStream]);

  const runQuestion = useCallback(async (conversation: AssistantMessage[]) => {
    const run = (runCounter.current += 1);
    const isCurrent = () => runCounter.current === run;
    setStatus("sending");
    setError(null);
    setStreamingText("");
    live.current = "";
    const { textModel } = loadModelSettings();
    const streamId = newId();
    activeStream.current = streamId;
    stopped.current = false;
    const { executeTool, tools, currentView, onMessagesChange } = latest.current;
    const history: MessageItem[] = conversation
      .filter((message) => message.role === "user" || message.role === "assistant")
      .map((message) => ({ role: message.role as MessageItem["role"], content: message.content }));
    const question = [...conversation].reverse().find((message) => message.role === "user")?.content ?? "";
    const context = [currentViewMessage(question, currentView)];
    const appendLive = (piece: string) => {
      if (!isCurrent()) return;
      live.current += piece;
      setStreamingText(live.current);
    };

    try {
      const result = await runToolLoop({
        messages: history,
        context,
        tools,
        execute: executeTool,
        isAbandoned: () => !isCurrent() || stopped.current,
        send: async (items, offered) => {
          if (live.current !== "") appendLive("\n\n");
          const reply = await streamOpenAiText({
            model: textModel,
            input: items,
            tools: offered,
            instructions: assistantInstructions,
            streamId,
            onDelta: appendLive,
          });
          if (reply.cancelled) stopped.current = true;
          return reply;
        },
      });
      if (!isCurrent()) return;
      const finished = Date.now();
      const added: AssistantMessage[] = result.toolRuns.map((toolRun, index) =>
        toolRun.proposal
          ? {
              id: newId(),
              role: "proposal",
              content: toolRun.summary,
              createdAt: finished + index,
              proposal: toolRun.proposal,
              proposalStatus: "pending",
            }
          : {
              id: newId(),
              role: "tool",
              content: toolRun.summary,
              createdAt: finished + index,
              toolName: toolRun.name,
              ...(toolRun.failed ? { failed: true as const } : {}),
            },
      );
      const next = finished + added.length;
      if (stopped.current)
        added.push({
          id: newId(),
          role: "tool",
          content: "You stopped this reply part way through",
          createdAt: next,
          toolName: "stopped",
        });
      else if (result.stoppedEarly)
        added.push({
          id: newId(),
          role: "tool",
          content: "Stopped after the limit on how many times one question may use tools",
          createdAt: next,
          toolName: "limit",
          failed: true,
        });
      if (result.text !== "")
        added.push({ id: newId(), role: "assistant", content: result.text, createdAt: Date.now() });
      onMessagesChange((current) => [...current, ...added]);
      setStatus("idle");
    } catch (failure) {
      if (!isCurrent()) return;
      setError(failure instanceof ToolRoundsExceededError ? failure.message : formatAiError(failure));
      setStatus("error");
    } finally {
      if (isCurrent()) {
        activeStream.current = null;
        live.current = "";
        setStreamingText("");
      }
    }
  }, []);

  const sendMessage = useCallback(
    (text: string) => {
      const trimmed = text.trim();
      if (trimmed === "" || status === "sending") return;
      const question: AssistantMessage = {
        id: newId(),
        role: "user",
        content: trimmed,
        createdAt: Date.now(),
      };
      const conversation = [...latest.current.messages, question];
      latest.current.onMessagesChange((current) => [...current, question]);
      // The hook's own copy is behind until the parent re-renders.
      latest.current = { ...latest.current, messages: conversation };
      void runQuestion(conversation);
    },
    [runQuestion, status],
  );

  const lastIsQuestion = messages.length > 0 && messages[messages.length - 1].role === "user";
  const canRetry = status !== "sending" && lastIsQuestion;

  const retry = useCallback(() => {
    const conversation = latest.current.messages;
    if (conversation.length === 0 || conversation[conversation.length - 1].role !== "user") return;
    void runQuestion(conversation);
  }, [runQuestion]);

  const cancel = useCallback(() => {
    stopped.current = true;
    const streamId = activeStream.current;
    if (streamId) cancelOpenAiStream(streamId).catch(() => undefined);
  }, []);

  return {
    status,
    streamingText,
    error,
    availability,
    currentViewLabel: options.currentView.label,
    sendMessage,
    retry,
    cancel,
    canRetry,
  };
}
