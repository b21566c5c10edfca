import type { ReactNode } from "react";
import { act, cleanup, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { createMemoryRouter, Outlet, RouterProvider } from "react-router";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { EditorSettingsProvider } from "@/lib/editor-settings";
import { WorkspaceFocusProvider } from "@/lib/focus";
import { FileSystemProvider, NotesProvider, WorkspaceProvider } from "@/lib/storage";
import { WORKSPACE_PATH_KEY } from "@/lib/storage/localStore";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { NotesPage } from "./NotesPage";

vi.mock("@/components/layout/app-layout", () => ({
  AppLayout: ({ children }: { children: ReactNode }) => <>{children}</>,
}));
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 90_000 });

const FOLDER = "/home/user/Notes page";
let shell: MemoryShell;

beforeEach(() => {
  shell = installMemoryShell();
  localStorage.clear();
  for (const level of ["error", "warn", "info"] as const)
    vi.spyOn(console, level).mockImplementation(() => undefined);
  vi.stubGlobal("innerWidth", 500);
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
  vi.stubGlobal("matchMedia", () => ({ matches: true, addEventListener() {}, removeEventListener() {} }));
  shell.mkdirs(FOLDER);
  shell.writeOutside(`${FOLDER}/A.md`, "text of A");
  shell.writeOutside(`${FOLDER}/Imported.md`, "imported text");
  localStorage.setItem(WORKSPACE_PATH_KEY, FOLDER);
});
afterEach(() => {
  cleanup();
  removeShell();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

it("opens an imported note through the unsaved-edits guard, in a fresh editor", async () => {
  const router = createMemoryRouter(
    [
      {
        element: (
          <WorkspaceFocusProvider>
            <TooltipProvider>
              <EditorSettingsProvider>
                <FileSystemProvider>
                  <WorkspaceProvider>
                    <NotesProvider>
                      <Outlet />
                    </NotesProvider>
                  </WorkspaceProvider>
                </FileSystemProvider>
              </EditorSettingsProvider>
            </TooltipProvider>
          </WorkspaceFocusProvider>
        ),
        children: [{ path: "/", element: <NotesPage /> }],
      },
    ],
    { initialEntries: ["/"] },
  );
  render(<RouterProvider router={router} />);
  const row = await screen.findByText("A", { selector: "[data-note] span" });
  fireEvent.click(row.closest("[data-note]")!.querySelector("button")!);
  const area = (await screen.findByLabelText("Note content")) as HTMLTextAreaElement;
  await waitFor(() => expect(area.value).toBe("text of A"));
  fireEvent.change(area, { target: { value: "text of A, edited" } });

  act(() => {
    void router.navigate("/", { state: { openNote: "Imported.md" } });
  });
  const guard = await screen.findByRole("alertdialog");
  expect(within(guard).getByText("Discard unsaved changes?")).toBeTruthy();
  expect((screen.getByLabelText("Note content") as HTMLTextAreaElement).value).toBe("text of A, edited");
  fireEvent.click(within(guard).getByRole("button", { name: /Discard/ }));

  await waitFor(() =>
    expect((screen.getByLabelText("Note content") as HTMLTextAreaElement).value).toBe("imported text"),
  );
  expect((screen.getByLabelText("Note title") as HTMLInputElement).value).toBe("Imported");
  expect(shell.read(`${FOLDER}/Imported.md`)).toBe("imported text");
  expect(shell.read(`${FOLDER}/A.md`)).toBe("text of A");
});
