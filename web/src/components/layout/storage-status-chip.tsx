import { useState, type ReactNode } from "react";
import { FolderOpen, HardDrive, ShieldAlert } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { toast } from "@/components/ui/use-toast";
import { useFileSystem, type StorageRoot } from "@/lib/storage";
import { cn } from "@/lib/utils";

export function storageLabel(root: StorageRoot | null): string {
  if (root?.kind === "desktop" && root.source === "app-data") return "App storage";
  return root?.name || "Plumea";
}

export function savingText(root: StorageRoot | null): string {
  if (root?.kind === "desktop") {
    return root.source === "app-data"
      ? "Saving to Plumea app storage. Choose a workspace folder to keep notes somewhere you control."
      : `Saving to ${root.path}`;
  }
  return `Saving to the ${root?.name || "selected"} folder.`;
}

const pill = "inline-flex h-8 items-center gap-1.5 rounded-full border px-3 text-xs font-medium";

function ChipWords({ children, className }: { children: string; className?: string }) {
  return <span className={cn("max-sm:sr-only", className)}>{children}</span>;
}

/** A chip that asks for the folder: its icon gives way to the spinner while the request runs. */
function ChipAction({
  status,
  label,
  busy,
  busyText,
  icon,
  words,
  onClick,
}: {
  status: string;
  label: string;
  busy: boolean;
  busyText: string;
  icon: ReactNode;
  words: string;
  onClick: () => void;
}) {
  return (
    <Button
      data-slot="storage-chip"
      data-status={status}
      variant="outline"
      size="sm"
      aria-label={label}
      busy={busy}
      busyText={busyText}
      onClick={onClick}
    >
      {busy ? null : icon}
      <ChipWords>{words}</ChipWords>
    </Button>
  );
}

export function StorageStatusChip() {
  const { status, rootHandle, lastError, selectDirectory, reconnectToPersisted } = useFileSystem();
  const [busy, setBusy] = useState(false);

  const runBusy = async (operation: () => Promise<boolean>, onSuccess: () => void) => {
    setBusy(true);
    try {
      if (await operation()) onSuccess();
    } finally {
      setBusy(false);
    }
  };

  switch (status) {
    case "unsupported":
      return (
        <span
          data-slot="storage-chip"
          data-status={status}
          className={cn(pill, "border-warning/50 text-warning")}
        >
          <ShieldAlert className="size-3.5" aria-hidden="true" />
          <ChipWords>File access unavailable</ChipWords>
        </span>
      );
    case "ready": {
      const label = storageLabel(rootHandle);
      return (
        <Tooltip>
          <TooltipTrigger asChild>
            <span
              data-slot="storage-chip"
              data-status={status}
              tabIndex={0}
              role="status"
              aria-label={`Storage: ${label}`}
              className={cn(pill, "border-border text-muted-foreground")}
            >
              <HardDrive className="size-3.5" aria-hidden="true" />
              <ChipWords className="max-w-[10rem] truncate">{label}</ChipWords>
            </span>
          </TooltipTrigger>
          <TooltipContent>{savingText(rootHandle)}</TooltipContent>
        </Tooltip>
      );
    }
    case "needs-permission":
      return (
        <ChipAction
          status={status}
          label="Re-authorize folder access"
          busy={busy}
          busyText="Re-authorizing folder access"
          icon={<ShieldAlert aria-hidden="true" />}
          words="Re-authorize"
          onClick={() =>
            runBusy(reconnectToPersisted, () =>
              toast({ title: "Storage reconnected", description: "Folder permissions restored." }),
            )
          }
        />
      );
    case "error":
      return (
        <Tooltip>
          <TooltipTrigger asChild>
            <span
              data-slot="storage-chip"
              data-status={status}
              tabIndex={0}
              role="status"
              aria-label="Storage error"
              className={cn(pill, "border-destructive bg-destructive text-destructive-foreground")}
            >
              <ShieldAlert className="size-3.5" aria-hidden="true" />
              <span>Storage error</span>
            </span>
          </TooltipTrigger>
          <TooltipContent>{lastError ?? "Unable to access the Plumea folder."}</TooltipContent>
        </Tooltip>
      );
    default:
      return (
        <ChipAction
          status={status}
          label="Choose workspace folder"
          busy={busy}
          busyText="Opening folder picker"
          icon={<FolderOpen aria-hidden="true" />}
          words="Choose folder"
          onClick={() =>
            runBusy(selectDirectory, () =>
              toast({
                title: "Workspace ready",
                description: "Plumea is reading and writing in your chosen folder.",
              }),
            )
          }
        />
      );
  }
}
