import { Tag } from "lucide-react";
import { Link } from "react-router";
import { Separator } from "@/components/ui/separator";
import { NavLink } from "./section-nav";
import { appSections, documentationLink, moreMenuItems } from "./sections";
import { Wordmark } from "./wordmark";

export function NavigationDrawer({ onNavigate }: { onNavigate: () => void }) {
  const DocsIcon = documentationLink.icon;
  return (
    <div className="flex h-full flex-col gap-3 overflow-y-auto p-4">
      <Link to="/" onClick={onNavigate} className="flex min-h-11 items-center gap-2 px-2">
        <Wordmark alwaysShowName />
      </Link>
      <nav aria-label="Main navigation" className="flex flex-col gap-1">
        {appSections.map((entry) => (
          <NavLink key={entry.path} entry={entry} onNavigate={onNavigate} />
        ))}
      </nav>
      <Separator />
      <div className="flex flex-col gap-1">
        <NavLink entry={{ label: "Tags", path: "/tags", icon: Tag }} onNavigate={onNavigate} />
        {moreMenuItems.map((entry) => (
          <NavLink key={entry.path} entry={entry} onNavigate={onNavigate} />
        ))}
        <a
          href={documentationLink.href}
          target="_blank"
          rel="noopener noreferrer"
          onClick={onNavigate}
          className="flex min-h-11 items-center gap-2 rounded-md px-3 text-sm font-medium text-muted-foreground hover:bg-accent hover:text-foreground"
        >
          <DocsIcon className="size-4" aria-hidden="true" />
          {documentationLink.label}
        </a>
      </div>
    </div>
  );
}
