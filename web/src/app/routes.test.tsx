import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { ThemeProvider } from "@/lib/appearance";
import { EditorSettingsProvider } from "@/lib/editor-settings";
import { FileSystemProvider, NotesProvider, WorkspaceProvider } from "@/lib/storage";
import { TodoProvider } from "@/lib/todos";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase, stubResizeObserver } from "@/testing/pageStubs";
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

// The To-Do page fails while drawing, as a page does on a record it cannot read.
vi.mock("@/features/todos", () => ({
  TodosPage: () => {
    throw new TypeError("null is not an object (evaluating 'e.checked')");
  },
}));

let shell: MemoryShell;
beforeEach(() => {
  shell = startShellCase();
  vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
});
afterEach(endShellCase);

function renderApp(router: ReturnType<typeof createMemoryRouter>) {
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
}

describe("pages that load on demand", () => {
  it("move the address at once and show a loading line until the page arrives", async () => {
    const router = createMemoryRouter(appRoutes, { initialEntries: ["/tags"] });
    renderApp(router);
    await act(() => router.navigate("/calendar"));

    expect(router.state.location.pathname).toBe("/calendar");
    expect(await screen.findByText("Loading page...")).toHaveAttribute("aria-busy", "true");
    expect(screen.queryByText("Calendar page drawn")).toBeNull();

    chunk.release();
    expect(await screen.findByText("Calendar page drawn")).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText("Loading page...")).toBeNull());
  });
});

describe("a page that fails while drawing", () => {
  const writes = () =>
    shell.calls.filter(({ name }) => /write|save|delete|rename|move|create/i.test(name)).length;

  const pause = () => new Promise((resolve) => setTimeout(resolve, 400));
  // The first start's writes follow each other by a few tasks each (data files, the welcome
  // notes, the view state, the assistant's file): the count is taken once it held still over
  // several pauses, so a slow machine's late first-start write is not taken for the fault's.
  async function settledWrites(): Promise<number> {
    for (let last = -1, still = 0; ; await pause()) {
      const now = writes();
      still = now === last ? still + 1 : 0;
      if (still === 3) return now;
      last = now;
    }
  }

  it("keeps the frame, says what failed in a sentence, writes nothing, and offers a way back", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    stubResizeObserver();
    const router = createMemoryRouter(appRoutes, { initialEntries: ["/tags"] });
    renderApp(router);
    expect(await screen.findByRole("navigation", { name: "Sections" })).toBeInTheDocument();
    // The first start seeds its files; what counts is what is written after that.
    const before = await settledWrites();

    await act(() => router.navigate("/todos"));
    const fault = await screen.findByRole("alert");
    expect(
      within(fault).getByRole("heading", { name: "The To-Do page could not be shown" }),
    ).toBeInTheDocument();
    expect(fault).toHaveTextContent(
      "Plumea met a fault while drawing it (null is not an object (evaluating 'e.checked')). Nothing was changed or saved because of it.",
    );
    expect(screen.getByRole("navigation", { name: "Sections" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Search notes" })).toBeInTheDocument();

    fireEvent.click(within(fault).getByRole("button", { name: "Try again" }));
    expect(
      await screen.findByRole("heading", { name: "The To-Do page could not be shown" }),
    ).toBeInTheDocument();
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(writes()).toBe(before);

    fireEvent.click(within(screen.getByRole("alert")).getByRole("button", { name: "Go to Notes" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/"));
    await waitFor(() =>
      expect(screen.queryByRole("alert")?.textContent ?? null, String(logged.mock.calls.at(-1))).toBeNull(),
    );
  });
});
