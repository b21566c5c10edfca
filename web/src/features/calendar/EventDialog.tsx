import type { FormEvent } from "react";
import { Button } from "@/components/ui/button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Textarea } from "@/components/ui/textarea";
import { TimeField } from "@/components/ui/time-field";

export interface EventFields {
  title: string;
  content: string;
  /** As typed: read with `readTypedTime`; "" (or a half-cleared field) is midnight. */
  time: string;
}

interface EventDialogProps {
  mode: "add" | "edit";
  open: boolean;
  title: string;
  fields: EventFields;
  onFieldsChange: (fields: EventFields) => void;
  onCancel: () => void;
  onSubmit: () => void;
}

/** The add and edit dialogs of a calendar event; the submit button is never disabled. */
export function EventDialog({
  mode,
  open,
  title,
  fields,
  onFieldsChange,
  onCancel,
  onSubmit,
}: EventDialogProps) {
  const prefix = mode === "add" ? "event" : "edit-event";
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onCancel()}>
      <DialogContent>
        <form onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{title}</DialogTitle>
            <DialogDescription className="sr-only">{title}</DialogDescription>
          </DialogHeader>
          <div className="grid gap-2">
            <Label htmlFor={`${prefix}-title`}>Event Title</Label>
            <Input
              id={`${prefix}-title`}
              placeholder="Enter event title"
              value={fields.title}
              onChange={(event) => onFieldsChange({ ...fields, title: event.target.value })}
            />
          </div>
          <div className="grid gap-2">
            <Label htmlFor={`${prefix}-time`}>Time</Label>
            <TimeField
              id={`${prefix}-time`}
              value={fields.time}
              onChange={(time) => onFieldsChange({ ...fields, time })}
            />
          </div>
          <div className="grid gap-2">
            <Label htmlFor={`${prefix}-content`}>Description</Label>
            <Textarea
              id={`${prefix}-content`}
              rows={4}
              placeholder="Event details..."
              value={fields.content}
              onChange={(event) => onFieldsChange({ ...fields, content: event.target.value })}
            />
          </div>
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onCancel}>
              Cancel
            </Button>
            <Button type="submit">{mode === "add" ? "Add Event" : "Save Changes"}</Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
