import { useId, useLayoutEffect, useRef, useState, type FormEvent } from "react";
import { Input } from "@/components/ui/input";
import { readTypedTime, unreadableTimeMessage } from "@/lib/time/typedTime";

interface TimeFieldProps {
  id: string;
  /** The text as typed; the dialog reads it with `readTypedTime` when it is submitted. */
  value: string;
  onChange(value: string): void;
}

/**
 * A time of day typed as text. A text that cannot be read holds its form back and says so
 * beside the field once the user leaves it or submits; a readable one is shown as "HH:mm"
 * when the field loses the focus.
 */
export function TimeField({ id, value, onChange }: TimeFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  const messageId = useId();
  const [shown, setShown] = useState(false);
  const time = readTypedTime(value);
  const message = time.readable ? "" : unreadableTimeMessage(value);

  // The form's own validation keeps a submit (a button or Enter) from going through.
  useLayoutEffect(() => input.current?.setCustomValidity(message), [message]);

  const showMessage = (event: FormEvent<HTMLInputElement>) => {
    // The message below the field says it; the web view's own bubble would not show here.
    event.preventDefault();
    setShown(true);
    input.current?.focus();
  };
  const leave = () => {
    if (time.readable) {
      if (time.value !== value) onChange(time.value);
    } else {
      setShown(true);
    }
  };
  const invalid = shown && !time.readable;

  return (
    <>
      <Input
        ref={input}
        id={id}
        type="text"
        inputMode="text"
        autoComplete="off"
        placeholder="HH:MM"
        value={value}
        aria-invalid={invalid || undefined}
        aria-describedby={invalid ? messageId : undefined}
        onChange={(event) => {
          setShown(false);
          onChange(event.target.value);
        }}
        onBlur={leave}
        onInvalid={showMessage}
      />
      {invalid ? (
        <p id={messageId} role="alert" className="text-xs text-destructive-text">
          {message}
        </p>
      ) : null}
    </>
  );
}
