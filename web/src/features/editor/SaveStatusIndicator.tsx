import { cn } from "@/lib/utils";
import type { SaveStatus } from "./save/noteSaveController";

const LOOK: Record<SaveStatus, { label: string; dot: string }> = {
  "not-saved": { label: "Not saved", dot: "bg-primary" },
  saved: { label: "Saved", dot: "bg-green-500" },
  unsaved: { label: "Unsaved", dot: "bg-primary" },
  saving: { label: "Saving...", dot: "bg-amber-500" },
  error: { label: "Save failed", dot: "bg-destructive" },
  conflict: { label: "Changed on disk", dot: "bg-destructive" },
  removed: { label: "Removed on disk", dot: "bg-destructive" },
};

export function SaveStatusIndicator({ status }: { status: SaveStatus }) {
  const { label, dot } = LOOK[status];
  const alarming = status === "error" || status === "conflict" || status === "removed";
  return (
    <span
      role={alarming ? "alert" : "status"}
      aria-live={alarming ? "assertive" : "polite"}
      data-save-status={status}
      className="flex items-center gap-1.5 text-xs whitespace-nowrap text-muted-foreground"
    >
      <span aria-hidden className={cn("size-2 rounded-full", dot)} />
      {label}
    </span>
  );
}
