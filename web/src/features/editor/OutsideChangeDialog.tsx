import type { ReactNode } from "react";
import { AlertTriangle } from "lucide-react";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/components/ui/dialog";

/**
 * The frame of the questions asked when something else changed the open note's file: what
 * happened, which file, what each answer does, and the answers. It has no close button, so
 * the question is answered, not dismissed by accident.
 */
export function OutsideChangeDialog({
  open,
  onOpenChange,
  onEscapeKeyDown,
  title,
  description,
  path,
  choices,
  actions,
}: {
  open: boolean;
  onOpenChange?: (open: boolean) => void;
  onEscapeKeyDown?: (event: KeyboardEvent) => void;
  title: string;
  description: string;
  path: string;
  choices: ReactNode;
  actions: ReactNode;
}) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent showCloseButton={false} onEscapeKeyDown={onEscapeKeyDown}>
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        <div className="flex items-start gap-2 rounded-md border border-border bg-muted/50 p-3 font-mono text-sm break-all">
          <AlertTriangle className="mt-0.5 size-4 shrink-0 text-destructive" aria-hidden />
          {path}
        </div>
        <div className="grid gap-2 text-sm">{choices}</div>
        <DialogFooter>{actions}</DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
