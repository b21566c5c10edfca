import { useState } from "react";
import { format } from "date-fns";
import { CalendarIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Calendar } from "@/components/ui/calendar";
import { formatLocalDate, parseListDate } from "@/lib/todos";

interface DatePickerFieldProps {
  id: string;
  value: string;
  onChange: (date: string) => void;
}

/** A date button that opens an inline month calendar; the value is a local "yyyy-MM-dd". */
export function DatePickerField({ id, value, onChange }: DatePickerFieldProps) {
  const [open, setOpen] = useState(false);
  const day = parseListDate(value) ?? new Date();
  return (
    <div className="flex flex-col gap-2">
      <Button
        id={id}
        type="button"
        variant="outline"
        className="justify-start font-normal"
        aria-expanded={open}
        onClick={() => setOpen((shown) => !shown)}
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
            setOpen(false);
          }}
          className="self-start rounded-md border border-border"
        />
      ) : null}
    </div>
  );
}
