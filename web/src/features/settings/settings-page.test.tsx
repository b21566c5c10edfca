import { act, cleanup, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createBrowserRouter, RouterProvider, useLocation, useNavigate } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { ThemeProvider } from "@/lib/appearance";
import { EditorSettingsProvider } from "@/lib/editor-settings";
import { FileSystemProvider, NotesProvider, WorkspaceProvider } from "@/lib/storage";
import { SettingsPage } from "./settings-page";

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  localStorage.clear();
  window.history.replaceState(null, "", "/");
  for (const level of ["error", "warn", "info"] as const)
    vi.spyOn(console, level).mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function Elsewhere() {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  return (
    <>
      <p>Shown: {pathname}</p>
      <button onClick={() => navigate("/settings", { state: { tab: "ai-data" } })}>Add a key</button>
    </>
  );
}

/** The real browser history: "/" then "/todos", from where Settings is opened. */
function openApp() {
  const router = createBrowserRouter([
    { path: "/settings", element: <SettingsPage /> },
    { path: "*", element: <Elsewhere /> },
  ]);
  render(
    <TooltipProvider>
      <FileSystemProvider>
        <WorkspaceProvider>
          <ThemeProvider>
            <EditorSettingsProvider>
              <NotesProvider>
                <RouterProvider router={router} />
              </NotesProvider>
            </EditorSettingsProvider>
          </ThemeProvider>
        </WorkspaceProvider>
      </FileSystemProvider>
    </TooltipProvider>,
  );
  return router;
}

describe("settings page", () => {
  it("asks in the page's own dialog before a tag is deleted", async () => {
    const browserConfirm = vi.spyOn(window, "confirm");
    const router = openApp();
    await act(() => router.navigate("/settings", { state: { tab: "tags" } }));
    const deleteWork = await screen.findByRole("button", { name: "Delete Work" });

    fireEvent.click(deleteWork);
    const question = await screen.findByRole("alertdialog");
    expect(question).toHaveTextContent("Delete “Work”? This removes it from every note.");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(screen.getByRole("button", { name: "Delete Work" })).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Delete Work" }));
    await screen.findByRole("alertdialog");
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByRole("button", { name: "Delete Work" })).toBeNull());
    expect(browserConfirm).not.toHaveBeenCalled();
  });

  it("goes back once after Save Changes, and not again when the user already went back", async () => {
    const router = openApp();
    await act(() => router.navigate("/todos"));
    await act(() => router.navigate("/settings"));
    fireEvent.click(screen.getByRole("button", { name: "Save Changes" }));
    fireEvent.click(screen.getByRole("button", { name: "Go back" }));
    await waitFor(() => expect(screen.getByText("Shown: /todos")).toBeInTheDocument());
    await act(() => new Promise((resolve) => setTimeout(resolve, 1300)));
    expect(router.state.location.pathname).toBe("/todos");

    await act(() => router.navigate("/settings"));
    fireEvent.click(screen.getByRole("button", { name: "Save Changes" }));
    fireEvent.click(screen.getByRole("button", { name: "Save Changes" }));
    // The second press starts the one-second wait again, so going back takes at least that long.
    await waitFor(() => expect(router.state.location.pathname).toBe("/todos"), { timeout: 5_000 });
    await act(() => new Promise((resolve) => setTimeout(resolve, 1300)));
    expect(router.state.location.pathname).toBe("/todos");
  });

  it.each(["Go back", "Close settings"])(
    "goes to the notes on %s when the page was loaded at Settings, with nothing to go back to",
    async (button) => {
      window.history.replaceState(null, "", "/settings");
      const router = openApp();
      fireEvent.click(await screen.findByRole("button", { name: button }));
      await waitFor(() => expect(screen.getByText("Shown: /")).toBeInTheDocument());
      expect(router.state.location.pathname).toBe("/");
    },
  );

  it("opens the tab a link asks for", async () => {
    openApp();
    fireEvent.click(await screen.findByRole("button", { name: "Add a key" }));
    await waitFor(() =>
      expect(screen.getByRole("tab", { name: "AI & Data" })).toHaveAttribute("aria-selected", "true"),
    );
  });
});
