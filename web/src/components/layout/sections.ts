import {
  BookOpen,
  CalendarDays,
  FileCode,
  FileText,
  Image,
  Settings,
  Sparkles,
  SquareCheckBig,
  type LucideIcon,
} from "lucide-react";

export interface NavEntry {
  label: string;
  path: string;
  icon: LucideIcon;
}

export const appSections: readonly NavEntry[] = [
  { label: "Notes", path: "/", icon: FileText },
  { label: "To-Do", path: "/todos", icon: SquareCheckBig },
  { label: "Calendar", path: "/calendar", icon: CalendarDays },
  { label: "Vision Board", path: "/vision-board", icon: Image },
  { label: "Constellations", path: "/constellations", icon: Sparkles },
];

export const moreMenuItems: readonly NavEntry[] = [
  { label: "Settings", path: "/settings", icon: Settings },
  { label: "Markdown Cheat Sheet", path: "/markdown-cheatsheet", icon: FileCode },
];

export const documentationLink = {
  label: "Documentation",
  href: "https://plumea.app/docs",
  icon: BookOpen,
} as const;

export const issueTrackerUrl = "https://plumea.app/issues";

/** "/" is active only on "/" itself; any other entry is active on its path and everything below it. */
export function isActivePath(currentPath: string, entryPath: string): boolean {
  if (entryPath === "/") return currentPath === "/";
  return currentPath.startsWith(entryPath);
}
