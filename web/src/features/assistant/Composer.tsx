import { useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import { ArrowUp, Square } from "lucide-react";
import { Button } from "@/components/ui/button";
import type { Availability } from "./useAssistantChat";

const PLACEHOLDERS: Record<Availability, string> = {
  checking: "Checking whether AI is available...",
  ready: "Ask about your notes, or paste something in",
  "no-backend": "AI needs the desktop app",
  "no-key": "Add an API key in Settings first",
};

const MAX_HEIGHT = 180;

interface Props {
  availability: Availability;
  sending: boolean;
  onSend(text: string): void;
  onStop(): void;
}

export function Composer({ availability, sending, onSend, onStop }: Props) {
  const [text, setText] = useState("");
  const field = useRef<HTMLTextAreaElement>(null);
  const disabled = availability !== "ready";

  const fit = () => {
    const element = field.current;
    if (!element) return;
    element.style.height = "auto";
    element.style.height = `${Math.min(element.scrollHeight, MAX_HEIGHT)}px`;
  };

  const send = () => {
    const trimmed = text.trim();
    if (trimmed === "" || disabled || sending) return;
    onSend(trimmed);
    setText("");
    requestAnimationFrame(() => {
      fit();
      field.current?.focus();
    });
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    send();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    send();
  };

  return (
    <form onSubmit={onSubmit} className="flex items-end gap-2 border-t border-border p-3">
      <textarea
        ref={field}
        rows={1}
        aria-label="Message the assistant"
        aria-keyshortcuts="Enter"
        placeholder={PLACEHOLDERS[availability]}
        disabled={disabled}
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          fit();
        }}
        onKeyDown={onKeyDown}
        style={{ maxHeight: MAX_HEIGHT }}
        className="min-h-9 flex-1 resize-none overflow-y-auto rounded-md border border-border bg-background px-3 py-2 text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:opacity-50"
      />
      {sending ? (
        <Button
          type="button"
          size="icon"
          variant="outline"
          aria-label="Stop waiting for the reply"
          onClick={onStop}
        >
          <Square aria-hidden="true" />
        </Button>
      ) : (
        <Button type="submit" size="icon" aria-label="Send message" disabled={disabled || text.trim() === ""}>
          <ArrowUp aria-hidden="true" />
        </Button>
      )}
    </form>
  );
}
