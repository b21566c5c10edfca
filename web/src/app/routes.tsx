import { createBrowserRouter, Outlet, type RouteObject } from "react-router";
import { NotePage, NotesPage, TagsPage } from "@/features/notes";
import { WorkspaceFocusProvider } from "@/lib/focus";
import { AssistantProvider } from "@/features/assistant";
import { SettingsPage } from "@/features/settings";
import { CheatSheetPage } from "@/features/static/cheat-sheet-page";
import { NotFoundPage } from "@/features/static/not-found-page";
import { VisionBoardPage } from "@/features/boards";
import { ConstellationsPage } from "@/features/constellations";
import { TodosPage } from "@/features/todos";
import { CalendarPage } from "@/features/calendar";

export function PageRoot() {
  return (
    <WorkspaceFocusProvider>
      <AssistantProvider>
        <Outlet />
      </AssistantProvider>
    </WorkspaceFocusProvider>
  );
}

export const appRoutes: RouteObject[] = [
  {
    // One layout route without a path; the matched page renders in its outlet. The focus and the
    // assistant's conversations live above every page: the assistant knows what the user looks at
    // wherever it is drawn, and what it was doing survives a change of page.
    element: <PageRoot />,
    children: [
      { path: "/", element: <NotesPage /> },
      { path: "/tags", element: <TagsPage /> },
      { path: "/constellations", element: <ConstellationsPage /> },
      { path: "/vision-board", element: <VisionBoardPage /> },
      { path: "/calendar", element: <CalendarPage /> },
      { path: "/settings", element: <SettingsPage /> },
      { path: "/markdown-cheatsheet", element: <CheatSheetPage /> },
      { path: "/note/:id", element: <NotePage /> },
      { path: "/todos", element: <TodosPage /> },
      { path: "*", element: <NotFoundPage /> },
    ],
  },
];

export const createAppRouter = () => createBrowserRouter(appRoutes);
