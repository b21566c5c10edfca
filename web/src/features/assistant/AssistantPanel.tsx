import { memo, useEffect, useRef, type RefObject } from "react";
import { AlertCircle, FileText, MessageSquarePlus, Search, Sparkles, X } from "lucide-react";
import { Link } from "react-router";
import { DrawingBoundary } from "@/components/markdown/DrawingBoundary";
import { Button } from "@/components/ui/button";
import { Sheet, SheetContent, SheetTitle } from "@/components/ui/sheet";
import { Spinner } from "@/components/ui/spinner";
import { UnreadableRecordsNotice } from "@/components/storage/storage-notices";
import { Kbd, Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { VisuallyHidden } from "@/components/ui/visually-hidden";
import type { AssistantPanelState } from "@/components/layout/use-assistant-panel";
import { useIsMobile } from "@/components/layout/use-is-mobile";
import { desktopOnlyNotice } from "@/lib/ai";
import { cn } from "@/lib/utils";
import type { SettingsLinkState } from "@/features/settings";
import { Composer } from "./Composer";
import { MessageBubble } from "./MessageBubble";
import { ProposalCard } from "./review/ProposalCard";
import { ResizeHandle } from "./ResizeHandle";
import { useAssistantSession } from "./AssistantProvider";
import type { ProposalDecisions } from "./proposals/useProposalDecisions";
import { useAssistantChat, type AssistantChat } from "./useAssistantChat";
import { useAssistantConversations, type AssistantConversations } from "./useAssistantConversations";
import { useWorkspaceTools } from "./useWorkspaceTools";
import type { AssistantMessage } from "./types";

export function AssistantPanel({ panel }: { panel: AssistantPanelState }) {
  const isMobile = useIsMobile();
  const conversations = useAssistantConversations();
  const workspace = useWorkspaceTools();
  const chat = useAssistantChat({
    conversationKey: conversations.key,
    messages: conversations.messages,
    onMessagesChange: conversations.updateMessages,
    executeTool: workspace.execute,
    tools: workspace.tools,
    currentView: workspace.currentView,
  });
  const { decisions } = useAssistantSession();
  const composerRef = useRef<HTMLTextAreaElement>(null);
  const asideRef = useRef<HTMLElement>(null);
  const sheetRef = useRef<HTMLDivElement>(null);
  const canType = chat.availability === "ready";
  // A disabled composer cannot take the focus: the panel itself does, so its notice is read.
  const focusPanel = (panelElement: HTMLElement | null) =>
    canType && composerRef.current ? composerRef.current.focus() : panelElement?.focus();
  useFocusOnRequest(panel, chat.availability !== "checking", () =>
    focusPanel(isMobile ? sheetRef.current : asideRef.current),
  );

  const body = (
    <PanelBody conversations={conversations} chat={chat} decisions={decisions} composerRef={composerRef} />
  );

  if (isMobile)
    return (
      <Sheet open={panel.isOpen} onOpenChange={(open) => (open ? panel.open() : panel.close())}>
        <SheetContent
          ref={sheetRef}
          side="bottom"
          aria-describedby={undefined}
          className="h-[85vh] gap-0 p-0"
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            focusPanel(sheetRef.current);
          }}
        >
          <VisuallyHidden>
            <SheetTitle>Assistant</SheetTitle>
          </VisuallyHidden>
          <PanelHeader conversations={conversations} sending={chat.status === "sending"} onClose={null} />
          {body}
        </SheetContent>
      </Sheet>
    );
  if (!panel.isOpen) return null;
  return (
    <aside
      ref={asideRef}
      aria-label="Assistant"
      data-slot="assistant-panel"
      tabIndex={-1}
      style={{ width: panel.width }}
      className="surface-sidebar flex shrink-0 outline-none focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-ring"
    >
      <ResizeHandle panel={panel} />
      <div className="flex min-w-0 flex-1 flex-col">
        <PanelHeader
          conversations={conversations}
          sending={chat.status === "sending"}
          onClose={panel.close}
        />
        {body}
      </div>
    </aside>
  );
}

// Each new request (the panel opened by the user, by Ctrl+J or its button) moves the focus in,
// a frame after the panel is drawn and once it knows whether the composer can be used; a panel
// that was open already when the page loaded takes none.
function useFocusOnRequest(panel: AssistantPanelState, settled: boolean, focus: () => void) {
  const handled = useRef(0);
  const latest = useRef(focus);
  useEffect(() => {
    latest.current = focus;
  });
  useEffect(() => {
    if (!panel.isOpen || !settled || panel.focusRequest === handled.current) return;
    handled.current = panel.focusRequest;
    const frame = requestAnimationFrame(() => latest.current());
    return () => cancelAnimationFrame(frame);
  }, [panel.isOpen, panel.focusRequest, settled]);
}

function PanelHeader({
  conversations,
  sending,
  onClose,
}: {
  conversations: AssistantConversations;
  /** A reply on its way lands in the conversation it was asked in: no new chat until it has. */
  sending: boolean;
  onClose: (() => void) | null;
}) {
  const subject = conversations.label;
  return (
    <div className={cn("flex items-center gap-2 border-b border-border px-3 py-2", onClose ? "" : "pr-14")}>
      <div className="min-w-0 flex-1">
        <h2 className="text-sm font-semibold">Assistant</h2>
        <p className="flex items-center gap-1 truncate text-xs text-muted-foreground">
          {conversations.isNoteConversation ? (
            <>
              <FileText className="size-3 shrink-0" aria-hidden="true" />
              <span className="truncate">{subject}</span>
            </>
          ) : (
            `${subject} section`
          )}
        </p>
      </div>
      <Tooltip>
        <TooltipTrigger asChild>
          <Button
            variant="ghost"
            size="icon"
            aria-label={`Start a new chat about ${subject}`}
            disabled={sending || conversations.messages.length === 0}
            onClick={conversations.newChat}
          >
            <MessageSquarePlus aria-hidden="true" />
          </Button>
        </TooltipTrigger>
        <TooltipContent>New chat</TooltipContent>
      </Tooltip>
      {onClose ? (
        <Tooltip>
          <TooltipTrigger asChild>
            <Button
              variant="ghost"
              size="icon"
              aria-label="Close the assistant panel"
              aria-keyshortcuts="Control+J Meta+J"
              onClick={onClose}
            >
              <X aria-hidden="true" />
            </Button>
          </TooltipTrigger>
          <TooltipContent className="flex items-center">
            Close panel
            <Kbd>Ctrl+J</Kbd>
          </TooltipContent>
        </Tooltip>
      ) : null}
    </div>
  );
}

function ActivityLine({ message }: { message: AssistantMessage }) {
  const Icon = message.failed ? AlertCircle : Search;
  return (
    <p
      className={cn(
        "flex items-start gap-1.5 text-xs",
        message.failed ? "text-destructive" : "text-muted-foreground",
      )}
    >
      <Icon className="mt-0.5 size-3 shrink-0" aria-hidden="true" />
      <span>{message.content}</span>
    </p>
  );
}

interface MessageListProps {
  conversationKey: string;
  messages: AssistantMessage[];
  decisions: ProposalDecisions;
}

/**
 * The stored messages. Drawn again only when they or the decisions change, so typing in the
 * composer costs the same however long the conversation is; a message that fails to draw
 * shows in its own box.
 */
const MessageList = memo(function MessageList({
  conversationKey: key,
  messages,
  decisions,
}: MessageListProps) {
  return messages.map((message) => (
    <DrawingBoundary key={message.id} subject="This message" content={message.content}>
      <MessageItem conversationKey={key} message={message} decisions={decisions} />
    </DrawingBoundary>
  ));
});

function MessageItem({
  conversationKey: key,
  message,
  decisions,
}: {
  conversationKey: string;
  message: AssistantMessage;
  decisions: ProposalDecisions;
}) {
  if (message.role === "tool") return <ActivityLine message={message} />;
  if (message.role === "proposal") {
    if (!message.proposal) return null;
    const status = message.proposalStatus ?? "pending";
    return (
      <ProposalCard
        proposal={message.proposal}
        status={status}
        undo={message.undo}
        outcome={status === "pending" ? "" : message.content}
        busy={decisions.busyIds.has(message.id)}
        onApply={(proposal) => void decisions.apply(key, message.id, proposal)}
        onCancel={() => decisions.cancel(key, message.id)}
        onUndo={() => void decisions.undo(key, message.id)}
      />
    );
  }
  return <MessageBubble message={message} />;
}

interface BodyProps {
  conversations: AssistantConversations;
  chat: AssistantChat;
  decisions: ProposalDecisions;
  composerRef: RefObject<HTMLTextAreaElement | null>;
}

function PanelBody({ conversations, chat, decisions, composerRef }: BodyProps) {
  const { key, messages } = conversations;
  const end = useRef<HTMLDivElement>(null);
  useEffect(() => {
    end.current?.scrollIntoView?.({ block: "end" });
  }, [messages.length, chat.status, chat.streamingText]);
  const sending = chat.status === "sending";

  return (
    <>
      <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto p-3">
        {chat.availability === "no-backend" ? (
          <p className="rounded-md border border-border bg-muted p-3 text-sm">{desktopOnlyNotice}</p>
        ) : null}
        <UnreadableRecordsNotice kinds={["conversation", "message"]} />
        {chat.availability === "no-key" ? (
          <div className="rounded-md border border-border bg-muted p-3 text-sm">
            <p>Plumea needs your OpenAI API key before the assistant can answer.</p>
            <Link
              to="/settings"
              state={{ tab: "ai-data" } satisfies SettingsLinkState}
              className="text-primary underline underline-offset-4"
            >
              Add a key in Settings
            </Link>
          </div>
        ) : null}
        {chat.availability === "ready" && messages.length === 0 ? (
          <div className="flex flex-col items-center gap-2 p-4 text-center text-sm text-muted-foreground">
            <Sparkles className="size-6" aria-hidden="true" />
            <p>
              Ask a question to start. Every note keeps its own conversation, so this one comes back when you
              open that note again.
            </p>
            <p>
              It can search and read your notes, tasks, and calendar. Every lookup is listed here as it
              happens, and any change it wants to make is shown to you before anything is written.
            </p>
          </div>
        ) : null}
        <MessageList conversationKey={key} messages={messages} decisions={decisions} />
        {sending && chat.streamingText !== "" ? (
          <MessageBubble live message={{ role: "assistant", content: chat.streamingText, createdAt: 0 }} />
        ) : null}
        <div aria-live="polite" className="text-sm">
          {sending && chat.streamingText === "" ? (
            <p className="flex items-center gap-2 text-muted-foreground">
              <Spinner className="size-4" />
              Waiting for a reply...
            </p>
          ) : null}
          {chat.status === "error" && chat.error ? (
            <div
              role="alert"
              className="grid gap-2 rounded-md border border-destructive/50 p-3 text-destructive"
            >
              <p>{chat.error}</p>
              {chat.canRetry ? (
                <Button size="sm" variant="outline" className="justify-self-start" onClick={chat.retry}>
                  Try again
                </Button>
              ) : null}
            </div>
          ) : null}
          {chat.status === "idle" && chat.canRetry ? (
            <Button size="sm" variant="outline" onClick={chat.retry}>
              Send that again
            </Button>
          ) : null}
        </div>
        <div ref={end} />
      </div>
      {chat.availability === "ready" ? (
        <p className="truncate border-t border-border px-3 py-1 text-xs text-muted-foreground">
          Current view: {chat.currentViewLabel}
        </p>
      ) : null}
      <Composer
        fieldRef={composerRef}
        availability={chat.availability}
        sending={sending}
        onSend={chat.sendMessage}
        onStop={chat.cancel}
      />
    </>
  );
}
