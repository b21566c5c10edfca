import { MarkdownContent } from "@/components/markdown";
import { cn } from "@/lib/utils";
import type { AssistantMessage } from "./types";

const timeFormat = new Intl.DateTimeFormat(undefined, { hour: "numeric", minute: "2-digit" });

export function MessageBubble({
  message,
  live = false,
}: {
  message: Pick<AssistantMessage, "role" | "content" | "createdAt">;
  live?: boolean;
}) {
  const mine = message.role === "user";
  const at = new Date(message.createdAt);
  return (
    <article
      aria-label={mine ? "Your message" : "Assistant reply"}
      className={cn(
        "flex max-w-[92%] flex-col gap-1",
        mine ? "self-end items-end" : "self-start items-start",
      )}
    >
      <p className="text-xs text-muted-foreground">
        {mine ? "You" : "Assistant"}
        {live ? null : (
          <>
            {" "}
            <time dateTime={at.toISOString()}>{timeFormat.format(at)}</time>
          </>
        )}
      </p>
      <div
        className={cn(
          "rounded-lg px-3 py-2 text-sm",
          mine ? "bg-primary/10 text-right whitespace-pre-wrap" : "bg-muted text-left",
        )}
      >
        {mine ? message.content : <MarkdownContent subject="This reply" content={message.content} />}
      </div>
    </article>
  );
}
