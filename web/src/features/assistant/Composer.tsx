import { useLayoutEffect, useRef, useState, type FormEvent, type KeyboardEvent, type RefObject } from "react";
import { ArrowUp, Square } from "lucide-react";
import { Button } from "@/components/ui/button";
import { cn } from "@/lib/utils";
import type { Availability } from "./useAssistantChat";

const PLACEHOLDERS: Record<Availability, string> = {
  checking: "Checking whether AI is available...",
  ready: "Ask about your notes, or paste something in",
  "no-backend": "AI needs the desktop app",
  "no-key": "Add an API key in Settings first",
};

const MAX_HEIGHT = 180;
// What decides the height of a text: the field and its measuring copy share these.
const FIELD_CLASSES = "resize-none overflow-y-auto rounded-md border border-border px-3 py-2 text-sm";

interface Props {
  /** The message field, for whoever puts the focus in it. */
  fieldRef: RefObject<HTMLTextAreaElement | null>;
  availability: Availability;
  sending: boolean;
  onSend(text: string): void;
  onStop(): void;
}

export function Composer({ fieldRef, availability, sending, onSend, onStop }: Props) {
  const [text, setText] = useState("");
  const disabled = availability !== "ready";

  const emRef = useRef<HTMLSpanElement>(null);

  // The field is as tall as its text (an empty one as its placeholder, so the hint is never cut
  // off). The height is measured on a hidden copy outside the page's flow and set only when it
  // changes: a keystroke then lays out nothing but the field, however long the conversation
  // above it is.
  const mirrorRef = useRef<HTMLTextAreaElement>(null);
  const fit = () => {
    const element = fieldRef.current;
    const mirror = mirrorRef.current;
    if (!element || !mirror) return;
    mirror.style.width = `${element.offsetWidth}px`;
    mirror.value = element.value === "" ? element.placeholder : element.value;
    // The height includes the border (the box is border-box); the scroll height does not.
    const border = mirror.offsetHeight - mirror.clientHeight;
    const height = `${Math.min(mirror.scrollHeight + border, MAX_HEIGHT)}px`;
    if (element.style.height !== height) element.style.height = height;
  };
  const fitRef = useRef(fit);
  useLayoutEffect(() => {
    fitRef.current = fit;
  });

  // Fitted again when the hint changes, the panel's width changes, or the font size does (the
  // hidden 1em box then changes its width).
  useLayoutEffect(() => {
    fitRef.current();
    if (typeof ResizeObserver === "undefined") return;
    const widths = new Map<Element, number>();
    const observer = new ResizeObserver((entries) => {
      const changed = entries.some((entry) => widths.get(entry.target) !== entry.contentRect.width);
      for (const entry of entries) widths.set(entry.target, entry.contentRect.width);
      if (changed) fitRef.current();
    });
    for (const element of [fieldRef.current, emRef.current]) if (element) observer.observe(element);
    return () => observer.disconnect();
  }, [availability, fieldRef]);

  const send = () => {
    const trimmed = text.trim();
    if (trimmed === "" || disabled || sending) return;
    onSend(trimmed);
    setText("");
    requestAnimationFrame(() => {
      fit();
      fieldRef.current?.focus();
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
    <form onSubmit={onSubmit} className="relative flex items-end gap-2 border-t border-border p-3">
      <span
        ref={emRef}
        aria-hidden="true"
        className="invisible pointer-events-none absolute h-0 w-[1em] text-sm"
      />
      <textarea
        ref={mirrorRef}
        aria-hidden="true"
        tabIndex={-1}
        readOnly
        rows={1}
        className={cn(FIELD_CLASSES, "invisible pointer-events-none absolute top-0 left-0 h-0 min-h-0")}
      />
      <textarea
        ref={fieldRef}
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
        className={cn(
          FIELD_CLASSES,
          "min-h-9 flex-1 bg-background outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:opacity-50",
        )}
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
