import * as React from "react";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { format } from "date-fns";
import { DayPicker, type Modifiers } from "react-day-picker";
import { cn } from "@/lib/utils";
import { buttonVariants } from "./button";

// The spoken name of a day holds its visible number as a word of its own ("5", never "5th").
function dayButtonLabel(date: Date, modifiers: Modifiers): string {
  const extra = [modifiers.today ? "today" : "", modifiers.selected ? "selected" : ""].filter(Boolean);
  return [format(date, "EEEE, MMMM d, yyyy"), ...extra].join(", ");
}

/** A month calendar in the kit's look; weeks start on Sunday and neighbouring days show dimmed. */
export function Calendar({ className, classNames, ...props }: React.ComponentProps<typeof DayPicker>) {
  return (
    <DayPicker
      showOutsideDays
      weekStartsOn={0}
      className={cn("p-3", className)}
      classNames={{
        // The rdp-* names stay beside the utilities, so a page can size its own calendar.
        months: "rdp-months relative flex flex-col gap-4",
        month: "flex flex-col gap-3",
        month_caption: "rdp-month_caption flex h-9 items-center justify-center",
        caption_label: "rdp-caption_label text-sm font-medium",
        nav: "rdp-nav absolute inset-x-0 top-0 flex items-center justify-between",
        button_previous: cn(
          buttonVariants({ variant: "ghost", size: "icon" }),
          "rdp-button_previous size-9 z-10",
        ),
        button_next: cn(buttonVariants({ variant: "ghost", size: "icon" }), "rdp-button_next size-9 z-10"),
        chevron: "rdp-chevron",
        month_grid: "w-full border-collapse",
        weekdays: "flex",
        weekday: "rdp-weekday w-9 text-center text-[0.8rem] font-normal text-muted-foreground",
        week: "mt-1 flex w-full",
        day: "rdp-day size-9 p-0 text-center text-sm",
        day_button: cn(buttonVariants({ variant: "ghost" }), "rdp-day_button size-9 p-0 font-normal"),
        // White on the primary colour darkened, so the chosen day reads with every accent.
        selected:
          "[&>button]:bg-primary-fill [&>button]:text-primary-foreground [&>button]:hover:bg-primary-fill [&>button]:hover:text-primary-foreground",
        today: "[&>button]:ring-1 [&>button]:ring-primary",
        outside: "text-muted-foreground",
        disabled: "text-muted-foreground opacity-50",
        hidden: "invisible",
        ...classNames,
      }}
      labels={{ labelDayButton: dayButtonLabel }}
      components={{
        Chevron: ({ orientation, className: chevronClass }) =>
          orientation === "left" ? (
            <ChevronLeft className={cn("size-4", chevronClass)} />
          ) : (
            <ChevronRight className={cn("size-4", chevronClass)} />
          ),
      }}
      {...props}
    />
  );
}
