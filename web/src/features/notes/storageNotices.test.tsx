import type { ReactNode } from "react";
import { cleanup, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, Outlet, RouterProvider } from "react-router";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { EditorSettingsProvider } from "@/lib/editor-settings";
import { WorkspaceFocusProvider } from "@/lib/focus";
import { FileSystemProvider, NotesProvider, WorkspaceProvider } from "@/lib/storage";
import { WORKSPACE_PATH_KEY } from "@/lib/storage/localStore";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { NotesPage } from "./NotesPage";
import { TagsPage } from "./TagsPage";
import { muteConsole, stubResizeObserver } from "@/testing/pageStubs";

// Warnings about saves that cannot happen are shown on the pages whose saves they hold back.
vi.mock("@/components/layout/app-layout", () => ({
  AppLayout: ({ children }: { children: ReactNode }) => <>{children}</>,
}));
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 60_000 });

const FOLDER = "/home/user/Notices";
let shell: MemoryShell;

beforeEach(() => {
  shell = installMemoryShell();
  localStorage.clear();
  muteConsole();
  stubResizeObserver();
  vi.stubGlobal("innerWidth", 500);
  vi.stubGlobal("matchMedia", () => ({ matches: true, addEventListener() {}, removeEventListener() {} }));
  shell.mkdirs(FOLDER);
  shell.writeOutside(`${FOLDER}/A.md`, "text of A");
  localStorage.setItem(WORKSPACE_PATH_KEY, FOLDER);
});
afterEach(() => {
  cleanup();
  removeShell();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function renderAt(path: string, page: ReactNode) {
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
        children: [{ path, element: page }],
      },
    ],
    { initialEntries: [path] },
  );
  render(<RouterProvider router={router} />);
}

it("the tags page says that an unreadable tag list holds its changes back", async () => {
  shell.writeOutside(`${FOLDER}/data/notes/tags.json`, "[{broken");
  renderAt("/tags", <TagsPage />);
  const alert = await screen.findByRole("alert");
  expect(alert.textContent).toContain("data/notes/tags.json could not be read, so tag changes are not saved");
  expect(shell.read(`${FOLDER}/data/notes/tags.json`)).toBe("[{broken");
});

it("the notes page says when a renamed note's old file could not be removed", async () => {
  shell.failures.set("shell.fs.remove", () => "Permission denied (os error 13)");
  renderAt("/", <NotesPage />);
  const row = await screen.findByText("A", { selector: "[data-note] span" });
  fireEvent.click(row.closest("[data-note]")!.querySelector("button")!);
  const title = (await screen.findByLabelText("Note title")) as HTMLInputElement;
  fireEvent.change(title, { target: { value: "B" } });
  fireEvent.click(screen.getByRole("button", { name: "Save" }));
  const alert = await screen.findByRole("alert");
  expect(alert.textContent).toContain("B.md was saved, but A.md could not be removed");
  fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
  await waitFor(() => expect(screen.queryByText(/could not be removed/)).toBeNull());
});
