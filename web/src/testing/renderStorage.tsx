import type { ReactNode } from "react";
import { render, waitFor } from "@testing-library/react";
import { createMemoryRouter, Outlet, RouterProvider } from "react-router";
import { expect } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { EditorSettingsProvider } from "@/lib/editor-settings";
import { WorkspaceFocusProvider } from "@/lib/focus";
import {
  FileSystemProvider,
  NotesProvider,
  useFileSystem,
  useNotes,
  useWorkspace,
  WorkspaceProvider,
  type FileSystemContextValue,
  type NotesContextValue,
  type WorkspaceContextValue,
} from "@/lib/storage";
import { WORKSPACE_PATH_KEY } from "@/lib/storage/localStore";
import type { MemoryShell } from "@/testing/memoryShell";

export interface StorageHandles {
  readonly fs: FileSystemContextValue;
  readonly workspace: WorkspaceContextValue;
  readonly notes: NotesContextValue;
  unmount(): void;
}

/** Lays `files` out in `folder` and remembers it as the workspace storage opens on start. */
export function rememberWorkspace(
  shell: MemoryShell,
  folder: string,
  files: Record<string, string | Uint8Array> = {},
): void {
  shell.mkdirs(folder);
  for (const [path, text] of Object.entries(files)) shell.writeOutside(`${folder}/${path}`, text);
  localStorage.setItem(WORKSPACE_PATH_KEY, folder);
}

/** The real storage providers in the order the app nests them. */
export function StorageProviders({ children }: { children: ReactNode }) {
  return (
    <FileSystemProvider>
      <WorkspaceProvider>
        <NotesProvider>{children}</NotesProvider>
      </WorkspaceProvider>
    </FileSystemProvider>
  );
}

/** What a notes page reads besides storage: the focus, tooltips and the editor's settings. */
export function NotesPageProviders({ children }: { children: ReactNode }) {
  return (
    <WorkspaceFocusProvider>
      <TooltipProvider>
        <EditorSettingsProvider>
          <StorageProviders>{children}</StorageProviders>
        </EditorSettingsProvider>
      </TooltipProvider>
    </WorkspaceFocusProvider>
  );
}

/** Renders `page` at `path` under a data router, inside the notes page providers. */
export function renderPageAt(path: string, page: ReactNode) {
  const router = createMemoryRouter(
    [
      {
        element: (
          <NotesPageProviders>
            <Outlet />
          </NotesPageProviders>
        ),
        children: [{ path, element: page }],
      },
    ],
    { initialEntries: [path] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

type StorageValues = Omit<StorageHandles, "unmount">;

function StorageProbe({ report }: { report: (values: StorageValues) => void }) {
  report({ fs: useFileSystem(), workspace: useWorkspace(), notes: useNotes() });
  return null;
}

/** Renders the real storage providers in their order and exposes their latest values. */
export function renderStorage(): StorageHandles {
  const latest: Partial<StorageValues> = {};
  const { unmount } = render(
    <StorageProviders>
      <StorageProbe report={(values) => Object.assign(latest, values)} />
    </StorageProviders>,
  );
  return {
    get fs() {
      return latest.fs!;
    },
    get workspace() {
      return latest.workspace!;
    },
    get notes() {
      return latest.notes!;
    },
    unmount,
  };
}

/** renderStorage, once the notes of the remembered workspace have loaded. */
export async function renderStorageLoaded(): Promise<StorageHandles> {
  const view = renderStorage();
  await waitFor(() => expect(view.notes.notesStatus).toBe("ready"));
  await bodiesLoaded(view);
  return view;
}

/** Waits until every listed note holds its body (the list is shown before they arrive). */
export async function bodiesLoaded(view: StorageHandles): Promise<void> {
  await waitFor(() => expect(view.notes.notes.filter((note) => note.bodyPending).map((note) => note.path)).toEqual([]));
}
