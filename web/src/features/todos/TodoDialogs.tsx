import { useState, type FormEvent, type ReactNode } from "react";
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
import { Switch } from "@/components/ui/switch";
import { TimeField } from "@/components/ui/time-field";
import { DatePickerField } from "./DatePickerField";

interface FrameProps {
  open: boolean;
  title: string;
  onCancel: () => void;
  onSubmit: () => void;
  canSubmit: boolean;
  submitLabel: string;
  children: ReactNode;
  onEscapeKeyDown?: (event: KeyboardEvent) => void;
}

function DialogFrame({
  open,
  title,
  onCancel,
  onSubmit,
  canSubmit,
  submitLabel,
  children,
  onEscapeKeyDown,
}: FrameProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (canSubmit) onSubmit();
  };
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onCancel()}>
      <DialogContent onEscapeKeyDown={onEscapeKeyDown}>
        <form onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{title}</DialogTitle>
            <DialogDescription className="sr-only">{title}</DialogDescription>
          </DialogHeader>
          {children}
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onCancel}>
              Cancel
            </Button>
            <Button type="submit" disabled={!canSubmit}>
              {submitLabel}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

export interface ListFields {
  title: string;
  date: string;
}

interface ListDialogProps {
  mode: "new" | "edit";
  open: boolean;
  fields: ListFields;
  onFieldsChange: (fields: ListFields) => void;
  onCancel: () => void;
  onSubmit: () => void;
}

/** "New To-Do List" and "Edit To-Do List": a title and a day. */
export function ListDialog({ mode, open, fields, onFieldsChange, onCancel, onSubmit }: ListDialogProps) {
  const prefix = mode === "new" ? "list" : "edit-list";
  const [pickerOpen, setPickerOpen] = useState(false);
  // Each opening of the dialog starts with the month closed.
  if (!open && pickerOpen) setPickerOpen(false);
  // The dialog hears Escape before anything inside it, so it is the one that closes the month.
  const closePickerFirst = (event: KeyboardEvent) => {
    if (!pickerOpen) return;
    event.preventDefault();
    setPickerOpen(false);
    document.getElementById(`${prefix}-date`)?.focus();
  };
  return (
    <DialogFrame
      open={open}
      onEscapeKeyDown={closePickerFirst}
      title={mode === "new" ? "New To-Do List" : "Edit To-Do List"}
      onCancel={onCancel}
      onSubmit={onSubmit}
      canSubmit={fields.title.trim() !== ""}
      submitLabel={mode === "new" ? "Create" : "Save Changes"}
    >
      <div className="grid gap-2">
        <Label htmlFor={`${prefix}-title`}>Title</Label>
        <Input
          id={`${prefix}-title`}
          placeholder="List title"
          value={fields.title}
          onChange={(event) => onFieldsChange({ ...fields, title: event.target.value })}
        />
      </div>
      <div className="grid gap-2">
        <Label htmlFor={`${prefix}-date`}>Date</Label>
        <DatePickerField
          id={`${prefix}-date`}
          value={fields.date}
          onChange={(date) => onFieldsChange({ ...fields, date })}
          open={pickerOpen}
          onOpenChange={setPickerOpen}
        />
      </div>
    </DialogFrame>
  );
}

export interface ItemFields {
  content: string;
  time: string;
  reminderEnabled: boolean;
}

interface ItemDialogProps {
  editing: boolean;
  open: boolean;
  isDesktop: boolean;
  fields: ItemFields;
  onFieldsChange: (fields: ItemFields) => void;
  onCancel: () => void;
  onSubmit: () => void;
}

/** "Add Item" and "Edit Item": the task text, an optional time and the reminder switch. */
export function ItemDialog({
  editing,
  open,
  isDesktop,
  fields,
  onFieldsChange,
  onCancel,
  onSubmit,
}: ItemDialogProps) {
  return (
    <DialogFrame
      open={open}
      title={editing ? "Edit Item" : "Add Item"}
      onCancel={onCancel}
      onSubmit={onSubmit}
      canSubmit={fields.content.trim() !== ""}
      submitLabel={editing ? "Save Changes" : "Add Item"}
    >
      <div className="grid gap-2">
        <Label htmlFor="item-content">Task</Label>
        <Input
          id="item-content"
          placeholder="What needs to be done?"
          value={fields.content}
          onChange={(event) => onFieldsChange({ ...fields, content: event.target.value })}
        />
      </div>
      <div className="grid gap-2">
        <Label htmlFor="item-time">Time (optional)</Label>
        <TimeField
          id="item-time"
          value={fields.time}
          onChange={(time) => onFieldsChange({ ...fields, time })}
        />
      </div>
      <div className="flex items-start justify-between gap-4">
        <div className="grid gap-1">
          <Label htmlFor="item-reminder">Due-linked Reminder</Label>
          <p className="text-xs text-muted-foreground">
            {isDesktop ? "Notify at the scheduled date and time" : "Reminders are desktop-only"}
          </p>
        </div>
        <Switch
          id="item-reminder"
          checked={fields.reminderEnabled}
          onCheckedChange={(reminderEnabled) => onFieldsChange({ ...fields, reminderEnabled })}
        />
      </div>
      {!isDesktop && fields.reminderEnabled ? (
        <p className="text-xs text-muted-foreground">
          Running in browser: reminders will activate when opened in the Plumea desktop app.
        </p>
      ) : null}
    </DialogFrame>
  );
}
