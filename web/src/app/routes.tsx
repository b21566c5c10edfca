import { lazy, Suspense, useEffect, type ComponentType } from "react";
import { createBrowserRouter, Outlet, useLocation, type RouteObject } from "react-router";
import { AppLayout } from "@/components/layout/app-layout";
import { endNoteSearchRequest } from "@/components/layout/note-search-request";
import { NotePage, NotesPage, TagsPage } from "@/features/notes";
import { WorkspaceFocusProvider } from "@/lib/focus";
import { AssistantProvider } from "@/features/assistant/AssistantProvider";
import { NotFoundPage } from "@/features/static/not-found-page";
import { FrameFault, PageFault } from "./route-error";

export function PageRoot() {
  const { pathname } = useLocation();
  // A search asked for on the way to the notes lapses once the user goes elsewhere instead.
  useEffect(() => {
    if (pathname !== "/") endNoteSearchRequest();
  }, [pathname]);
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
      <p
        role="status"
        aria-busy="true"
        data-slot="page-loading"
        className="p-6 text-sm text-muted-foreground"
      >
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

/** A page's route, with the error element that keeps a fault while drawing it inside the frame. */
function page(path: string, name: string, element: React.ReactNode): RouteObject {
  return { path, element, errorElement: <PageFault page={name} /> };
}

export const appRoutes: RouteObject[] = [
  {
    // One layout route without a path; the matched page renders in its outlet. The focus and the
    // assistant's conversations live above every page: the assistant knows what the user looks at
    // wherever it is drawn, and what it was doing survives a change of page.
    element: <PageRoot />,
    errorElement: <FrameFault />,
    children: [
      page("/", "The Notes page", <NotesPage />),
      page("/tags", "The Tags page", <TagsPage />),
      page(
        "/constellations",
        "The Constellations page",
        lazyPage(async () => (await import("@/features/constellations")).ConstellationsPage),
      ),
      page(
        "/vision-board",
        "The Vision Board page",
        lazyPage(async () => (await import("@/features/boards")).VisionBoardPage),
      ),
      page(
        "/calendar",
        "The Calendar page",
        lazyPage(async () => (await import("@/features/calendar")).CalendarPage),
      ),
      page(
        "/settings",
        "The Settings page",
        lazyPage(async () => (await import("@/features/settings")).SettingsPage),
      ),
      page(
        "/markdown-cheatsheet",
        "The Markdown cheat sheet",
        lazyPage(async () => (await import("@/features/static/cheat-sheet-page")).CheatSheetPage),
      ),
      page("/note/:id", "This note", <NotePage />),
      page(
        "/todos",
        "The To-Do page",
        lazyPage(async () => (await import("@/features/todos")).TodosPage),
      ),
      page("*", "This page", <NotFoundPage />),
    ],
  },
];

export const createAppRouter = () => createBrowserRouter(appRoutes);
