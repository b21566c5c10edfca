import { lazy, Suspense, type ComponentType } from "react";
import { createBrowserRouter, Outlet, type RouteObject } from "react-router";
import { AppLayout } from "@/components/layout/app-layout";
import { NotePage, NotesPage, TagsPage } from "@/features/notes";
import { WorkspaceFocusProvider } from "@/lib/focus";
import { AssistantProvider } from "@/features/assistant/AssistantProvider";
import { NotFoundPage } from "@/features/static/not-found-page";

export function PageRoot() {
  return (
    <WorkspaceFocusProvider>
      <AssistantProvider>
        <Outlet />
      </AssistantProvider>
    </WorkspaceFocusProvider>
  );
}

/** What a page that has not arrived yet shows: the frame at once, its body a moment later. */
export function PageLoading() {
  return (
    <AppLayout>
      <p role="status" aria-busy="true" data-slot="page-loading" className="p-6 text-sm text-muted-foreground">
        Loading page...
      </p>
    </AppLayout>
  );
}

// Pages away from the notes list load when first visited. The route itself is not lazy: the
// address changes as soon as the user navigates, and the frame with a loading line stands in
// until the page's code has arrived.
function lazyPage(load: () => Promise<ComponentType>) {
  const Page = lazy(async () => ({ default: await load() }));
  return (
    <Suspense fallback={<PageLoading />}>
      <Page />
    </Suspense>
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
      {
        path: "/constellations",
        element: lazyPage(async () => (await import("@/features/constellations")).ConstellationsPage),
      },
      {
        path: "/vision-board",
        element: lazyPage(async () => (await import("@/features/boards")).VisionBoardPage),
      },
      {
        path: "/calendar",
        element: lazyPage(async () => (await import("@/features/calendar")).CalendarPage),
      },
      {
        path: "/settings",
        element: lazyPage(async () => (await import("@/features/settings")).SettingsPage),
      },
      {
        path: "/markdown-cheatsheet",
        element: lazyPage(async () => (await import("@/features/static/cheat-sheet-page")).CheatSheetPage),
      },
      { path: "/note/:id", element: <NotePage /> },
      { path: "/todos", element: lazyPage(async () => (await import("@/features/todos")).TodosPage) },
      { path: "*", element: <NotFoundPage /> },
    ],
  },
];

export const createAppRouter = () => createBrowserRouter(appRoutes);
