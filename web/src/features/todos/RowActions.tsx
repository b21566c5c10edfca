import { useRef, type ReactNode } from "react";
import { MoreHorizontal } from "lucide-react";
import { focusRowOf } from "@/components/roving-list";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import { cn } from "@/lib/utils";

export interface RowAction {
  label: string;
  icon?: ReactNode;
  destructive?: boolean;
  onSelect: () => void;
}

/**
 * A row's action menu: out of the tab order (Shift+F10 or the context-menu key opens it
 * from the row), and on close the focus goes back to the row's own control.
 */
export function RowActions({
  label,
  actions,
  className,
}: {
  label: string;
  actions: RowAction[];
  className?: string;
}) {
  const triggerRef = useRef<HTMLButtonElement>(null);
  return (
    // Not modal: the rest of the page is not hidden from screen readers while it is open,
    // so the list's own tab stops are never left inside hidden content.
    <DropdownMenu modal={false}>
      <DropdownMenuTrigger
        ref={triggerRef}
        tabIndex={-1}
        data-row-menu=""
        aria-label={label}
        className={cn(
          "rounded p-1 text-muted-foreground hover:bg-accent hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none",
          className,
        )}
      >
        <MoreHorizontal aria-hidden className="size-4" />
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" onCloseAutoFocus={(event) => focusRowOf(triggerRef.current, event)}>
        {actions.map((action) => (
          <DropdownMenuItem
            key={action.label}
            variant={action.destructive ? "destructive" : "default"}
            onSelect={action.onSelect}
          >
            {action.icon}
            {action.label}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
