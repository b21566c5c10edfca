import { act, render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { ThemeProvider } from "@/lib/appearance";
import { EditorSettingsProvider } from "@/lib/editor-settings";
import { FileSystemProvider, NotesProvider, WorkspaceProvider } from "@/lib/storage";
import { TodoProvider } from "@/lib/todos";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { appRoutes } from "./routes";

// The calendar page's code arrives only when the test lets it, like a chunk on a slow load.
const chunk = vi.hoisted(() => {
  let release = () => {};
  const arrived = new Promise<void>((resolve) => (release = resolve));
  return { arrived, release: () => release() };
});
vi.mock("@/features/calendar", async () => {
  await chunk.arrived;
  return { CalendarPage: () => <h1>Calendar page drawn</h1> };
});

beforeEach(() => {
  startShellCase();
  vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
});
afterEach(endShellCase);

describe("pages that load on demand", () => {
  it("move the address at once and show a loading line until the page arrives", async () => {
    const router = createMemoryRouter(appRoutes, { initialEntries: ["/tags"] });
    render(
      <TooltipProvider>
        <FileSystemProvider>
          <WorkspaceProvider>
            <ThemeProvider>
              <EditorSettingsProvider>
                <NotesProvider>
                  <TodoProvider>
                    <RouterProvider router={router} />
                  </TodoProvider>
                </NotesProvider>
              </EditorSettingsProvider>
            </ThemeProvider>
          </WorkspaceProvider>
        </FileSystemProvider>
      </TooltipProvider>,
    );
    await act(() => router.navigate("/calendar"));

    expect(router.state.location.pathname).toBe("/calendar");
    expect(await screen.findByText("Loading page...")).toHaveAttribute("aria-busy", "true");
    expect(screen.queryByText("Calendar page drawn")).toBeNull();

    chunk.release();
    expect(await screen.findByText("Calendar page drawn")).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText("Loading page...")).toBeNull());
  });
});
