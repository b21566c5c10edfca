import { Link, useLocation } from "react-router";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { cn } from "@/lib/utils";
import { appSections, isActivePath, type NavEntry } from "./sections";

// The accent background with the primary colour; the label keeps the foreground colour because the
// primary shades are too light for small text on the accent background.
export const activeEntryClasses =
  "bg-accent text-foreground [&_svg]:text-primary-text shadow-[inset_0_-2px_0_hsl(var(--primary))]";

export function NavLink({
  entry,
  className,
  onNavigate,
}: {
  entry: NavEntry;
  className?: string;
  onNavigate?: () => void;
}) {
  const { pathname } = useLocation();
  const active = isActivePath(pathname, entry.path);
  const Icon = entry.icon;
  return (
    <Link
      to={entry.path}
      aria-current={active ? "page" : undefined}
      onClick={onNavigate}
      className={cn(
        "flex min-h-11 items-center gap-2 rounded-md px-3 text-sm font-medium text-muted-foreground transition-colors hover:bg-accent hover:text-foreground",
        active && activeEntryClasses,
        className,
      )}
    >
      <Icon className="size-4 shrink-0" aria-hidden="true" />
      {entry.label}
    </Link>
  );
}

export function SectionNav() {
  const { pathname } = useLocation();
  return (
    <nav aria-label="Sections" className="hidden items-center gap-1 md:flex">
      {appSections.map((entry) => {
        const active = isActivePath(pathname, entry.path);
        const Icon = entry.icon;
        return (
          <Tooltip key={entry.path}>
            <TooltipTrigger asChild>
              <Link
                to={entry.path}
                aria-current={active ? "page" : undefined}
                className={cn(
                  "flex min-h-11 items-center gap-2 rounded-md px-3 text-sm font-medium text-muted-foreground transition-colors hover:bg-accent hover:text-foreground",
                  active && activeEntryClasses,
                )}
              >
                <Icon className="size-4 shrink-0" aria-hidden="true" />
                <span className="max-xl:sr-only">{entry.label}</span>
              </Link>
            </TooltipTrigger>
            <TooltipContent>{entry.label}</TooltipContent>
          </Tooltip>
        );
      })}
    </nav>
  );
}
