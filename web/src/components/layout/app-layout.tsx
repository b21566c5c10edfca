import { useCallback, useEffect, useState, type ReactNode } from "react";
import { Menu, Search, Tag } from "lucide-react";
import { Link, useLocation } from "react-router";
import { Button } from "@/components/ui/button";
import { Sheet, SheetContent, SheetTitle } from "@/components/ui/sheet";
import { Kbd, Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { VisuallyHidden } from "@/components/ui/visually-hidden";
import { cn } from "@/lib/utils";
import { AppMenuBar } from "./app-menu-bar";
import { AssistantPanelFrame } from "./assistant-panel-frame";
import { AssistantToggle } from "./assistant-toggle";
import { trackEditingTarget } from "./edit-commands";
import { LegacyImport, useMarkdownImport } from "./markdown-import";
import { MoreMenu } from "./more-menu";
import { NavigationDrawer } from "./navigation-drawer";
import { SectionNav, activeEntryClasses } from "./section-nav";
import { SkipLinks } from "./skip-links";
import { isActivePath } from "./sections";

import { StorageStatusChip } from "./storage-status-chip";
import { useAppCommands } from "./use-app-commands";
import { useAssistantPanel } from "./use-assistant-panel";
import { useIsMobile } from "./use-is-mobile";
import { findShortcutCommand } from "./user-commands";
import { Wordmark } from "./wordmark";

/** The frame every page but Settings and "not found" draws itself in. */
export function AppLayout({ children }: { children: ReactNode }) {
  const isMobile = useIsMobile();
  const { pathname } = useLocation();
  const panel = useAssistantPanel();
  const [drawerOpen, setDrawerOpen] = useState(false);
  const markdownImport = useMarkdownImport();
  const commands = useAppCommands({ startImport: markdownImport.start, toggleAssistant: panel.toggle });
  const closeDrawer = useCallback(() => setDrawerOpen(false), []);

  if (!isMobile && drawerOpen) setDrawerOpen(false);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const command = findShortcutCommand(event, commands.all);
      if (!command) return;
      event.preventDefault();
      command.run();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [commands]);

  useEffect(() => trackEditingTarget(), []);

  const searchNotes = commands.global.find((command) => command.id === "search-notes")!;

  return (
    <div className="flex h-full flex-col overflow-hidden">
      <SkipLinks />
      <header className="surface-toolbar flex h-14 shrink-0 items-center gap-2 border-b border-border px-2 sm:px-3">
        <div data-nav-leading="" className="flex items-center gap-1">
          {isMobile ? (
            <Button
              variant="ghost"
              size="icon"
              aria-label="Open navigation menu"
              aria-expanded={drawerOpen}
              onClick={() => setDrawerOpen(true)}
            >
              <Menu aria-hidden="true" />
            </Button>
          ) : (
            <Link to="/" aria-label="Plumea home" className="flex items-center gap-2 rounded-md px-1">
              <Wordmark />
            </Link>
          )}
          <AppMenuBar file={commands.file} edit={commands.edit} />
        </div>
        <div data-nav-divider="" aria-hidden="true" className="hidden h-6 w-px bg-border md:block" />
        <SectionNav />
        <div className="flex-1" />
        <div className="flex items-center gap-1">
          <StorageStatusChip />
          <Tooltip>
            <TooltipTrigger asChild>
              <Button
                variant="ghost"
                size="icon"
                aria-label="Search notes"
                aria-keyshortcuts="Control+K Meta+K"
                className="hidden md:inline-flex"
                onClick={searchNotes.run}
              >
                <Search aria-hidden="true" />
              </Button>
            </TooltipTrigger>
            <TooltipContent className="flex items-center">
              Search notes
              <Kbd>Ctrl+K</Kbd>
            </TooltipContent>
          </Tooltip>
          <Tooltip>
            <TooltipTrigger asChild>
              <Link
                to="/tags"
                aria-label="Open tags"
                aria-current={isActivePath(pathname, "/tags") ? "page" : undefined}
                className={cn(
                  "hidden size-9 items-center justify-center rounded-md text-muted-foreground hover:bg-accent hover:text-foreground md:inline-flex",
                  isActivePath(pathname, "/tags") && activeEntryClasses,
                )}
              >
                <Tag className="size-4" aria-hidden="true" />
              </Link>
            </TooltipTrigger>
            <TooltipContent>Tags</TooltipContent>
          </Tooltip>
          <AssistantToggle isOpen={panel.isOpen} onToggle={panel.toggle} />
          <MoreMenu />
        </div>
      </header>

      {isMobile ? (
        <Sheet open={drawerOpen} onOpenChange={setDrawerOpen}>
          <SheetContent side="left" aria-describedby={undefined} className="w-[17rem] max-w-[85vw] p-0">
            <VisuallyHidden>
              <SheetTitle>Main navigation</SheetTitle>
            </VisuallyHidden>
            <NavigationDrawer onNavigate={closeDrawer} />
          </SheetContent>
        </Sheet>
      ) : null}

      <div className="flex min-h-0 flex-1">
        <main id="main-content" tabIndex={-1} className="flex min-w-0 flex-1 flex-col overflow-hidden outline-none focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-ring">
          {children}
        </main>
        <AssistantPanelFrame panel={panel} />
      </div>

      <LegacyImport />
      {markdownImport.dialog}
    </div>
  );
}
