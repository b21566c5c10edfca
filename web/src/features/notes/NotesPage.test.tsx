import type { ReactNode } from "react";
import { act, cleanup, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { createMemoryRouter, Outlet, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { EDITOR_SETTINGS_KEY, EditorSettingsProvider } from "@/lib/editor-settings";
import { WorkspaceFocusProvider } from "@/lib/focus";
import { FileSystemProvider, NotesProvider, WorkspaceProvider } from "@/lib/storage";
import { WORKSPACE_PATH_KEY } from "@/lib/storage/localStore";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { NOTE_SEARCH_EVENT } from "./NotesList";
import { NotesPage } from "./NotesPage";

vi.mock("@/components/layout/app-layout", () => ({
  AppLayout: ({ children }: { children: ReactNode }) => <>{children}</>,
}));
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 90_000 });

const FOLDER = "/home/user/Notes page";
let shell: MemoryShell;
const widthListeners = new Set<() => void>();

/** The window takes a new width, as a resize across the narrow layout's edge does. */
function resizeWindow(width: number) {
  act(() => {
    vi.stubGlobal("innerWidth", width);
    for (const listener of widthListeners) listener();
  });
}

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
  widthListeners.clear();
  vi.stubGlobal("matchMedia", () => ({
    matches: window.innerWidth < 768,
    addEventListener: (_: string, listener: () => void) => widthListeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => widthListeners.delete(listener),
  }));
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

function renderNotesPage() {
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
  return router;
}

/** Opens A from the list and types into it; resolves to the text area. */
async function editA(text: string): Promise<HTMLTextAreaElement> {
  const row = await screen.findByText("A", { selector: "[data-note] span" });
  fireEvent.click(row.closest("[data-note]")!.querySelector("button")!);
  const area = (await screen.findByLabelText("Note content")) as HTMLTextAreaElement;
  await waitFor(() => expect(area.value).toBe("text of A"));
  fireEvent.change(area, { target: { value: text } });
  return area;
}

it("opens an imported note through the unsaved-edits guard, in a fresh editor", async () => {
  const router = renderNotesPage();
  await editA("text of A, edited");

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

const switchPane = (name: string) =>
  fireEvent.click(within(screen.getByRole("group", { name: "Switch pane" })).getByRole("button", { name }));

describe("a change of layout keeps the open editor", () => {
  const changes: [string, () => void][] = [
    ["the list pane", () => switchPane("Notes")],
    ["note search", () => act(() => void window.dispatchEvent(new Event(NOTE_SEARCH_EVENT)))],
    ["a resize across 768 px and back", () => (resizeWindow(1024), resizeWindow(500))],
  ];

  it.each(changes)("%s leaves unsaved text in the editor, still marked unsaved", async (_, change) => {
    renderNotesPage();
    await editA("text of A, kept");
    change();
    if (screen.queryByRole("button", { name: "Editor", pressed: false })) switchPane("Editor");
    const area = (await screen.findByLabelText("Note content")) as HTMLTextAreaElement;
    expect(area.value).toBe("text of A, kept");
    expect(screen.getByText("Unsaved")).toBeTruthy();
    expect(shell.read(`${FOLDER}/A.md`)).toBe("text of A");
  });

  it.each(changes)("%s lets the waiting autosave write the text", async (_, change) => {
    localStorage.setItem(EDITOR_SETTINGS_KEY, JSON.stringify({ autoSave: true }));
    renderNotesPage();
    await editA("text of A, autosaved");
    change();
    await waitFor(() => expect(shell.read(`${FOLDER}/A.md`)).toContain("text of A, autosaved"), {
      timeout: 10_000,
    });
  });
});
