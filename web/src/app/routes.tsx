import { createBrowserRouter, Outlet, type RouteObject } from "react-router";
import { NotePage, NotesPage, TagsPage } from "@/features/notes";
import { WorkspaceFocusProvider } from "@/lib/focus";
import { NotFoundPage } from "@/features/static/not-found-page";

// Pages away from the notes list load when first visited; the router keeps the current page on
// screen until the next one has arrived.
const page = (load: () => Promise<React.ComponentType>) => async () => ({ Component: await load() });

export const appRoutes: RouteObject[] = [
  {
    // One layout route without a path; the matched page renders in its outlet. The focus lives above
    // every page, so the assistant knows what the user looks at wherever it is drawn.
    element: (
      <WorkspaceFocusProvider>
        <Outlet />
      </WorkspaceFocusProvider>
    ),
    // Opening the app straight on a page that loads later draws nothing for that moment.
    HydrateFallback: () => null,
    children: [
      { path: "/", element: <NotesPage /> },
      { path: "/tags", element: <TagsPage /> },
      {
        path: "/constellations",
        lazy: page(async () => (await import("@/features/constellations")).ConstellationsPage),
      },
      { path: "/vision-board", lazy: page(async () => (await import("@/features/boards")).VisionBoardPage) },
      { path: "/calendar", lazy: page(async () => (await import("@/features/calendar")).CalendarPage) },
      { path: "/settings", lazy: page(async () => (await import("@/features/settings")).SettingsPage) },
      {
        path: "/markdown-cheatsheet",
        lazy: page(async () => (await import("@/features/static/cheat-sheet-page")).CheatSheetPage),
      },
      { path: "/note/:id", element: <NotePage /> },
      { path: "/todos", lazy: page(async () => (await import("@/features/todos")).TodosPage) },
      { path: "*", element: <NotFoundPage /> },
    ],
  },
];

export const createAppRouter = () => createBrowserRouter(appRoutes);
