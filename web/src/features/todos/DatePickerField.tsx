import { format } from "date-fns";
import { CalendarIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Calendar } from "@/components/ui/calendar";
import { formatLocalDate, parseListDate } from "@/lib/todos";

interface DatePickerFieldProps {
  id: string;
  value: string;
  onChange: (date: string) => void;
  /** Whether the month is shown; the dialog around it owns this, so Escape can close only it. */
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** A date button that opens an inline month calendar; the value is a local "yyyy-MM-dd". */
export function DatePickerField({ id, value, onChange, open, onOpenChange }: DatePickerFieldProps) {
  const day = parseListDate(value) ?? new Date();
  return (
    <div className="flex flex-col gap-2">
      <Button
        id={id}
        type="button"
        variant="outline"
        className="justify-start font-normal"
        aria-expanded={open}
        onClick={() => onOpenChange(!open)}
      >
        <CalendarIcon aria-hidden />
        {format(day, "MMMM d, yyyy")}
      </Button>
      {open ? (
        <Calendar
          mode="single"
          required
          selected={day}
          defaultMonth={day}
          onSelect={(chosen) => {
            onChange(formatLocalDate(chosen));
            onOpenChange(false);
          }}
          className="self-start rounded-md border border-border"
        />
      ) : null}
    </div>
  );
}
