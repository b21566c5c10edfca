import { MoreVertical } from "lucide-react";
import { Link, useLocation } from "react-router";
import { Button } from "@/components/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { documentationLink, moreMenuItems } from "./sections";

export function MoreMenu() {
  const { pathname } = useLocation();
  const DocsIcon = documentationLink.icon;
  return (
    <DropdownMenu>
      <Tooltip>
        <TooltipTrigger asChild>
          <DropdownMenuTrigger asChild>
            <Button variant="ghost" size="icon" aria-label="More">
              <MoreVertical aria-hidden="true" />
            </Button>
          </DropdownMenuTrigger>
        </TooltipTrigger>
        <TooltipContent>More</TooltipContent>
      </Tooltip>
      <DropdownMenuContent align="end" className="w-56">
        {moreMenuItems.map((entry) => {
          const Icon = entry.icon;
          return (
            <DropdownMenuItem key={entry.path} asChild>
              <Link to={entry.path} aria-current={pathname === entry.path ? "page" : undefined}>
                <Icon aria-hidden="true" />
                {entry.label}
              </Link>
            </DropdownMenuItem>
          );
        })}
        <DropdownMenuSeparator />
        <DropdownMenuItem asChild>
          <a href={documentationLink.href} target="_blank" rel="noopener noreferrer">
            <DocsIcon aria-hidden="true" />
            {documentationLink.label}
          </a>
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
