import { render } from "@testing-library/react";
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

export interface StorageHandles {
  readonly fs: FileSystemContextValue;
  readonly workspace: WorkspaceContextValue;
  readonly notes: NotesContextValue;
  unmount(): void;
}

/** Renders the real storage providers in their order and exposes their latest values. */
export function renderStorage(): StorageHandles {
  const latest: {
    fs?: FileSystemContextValue;
    workspace?: WorkspaceContextValue;
    notes?: NotesContextValue;
  } = {};
  function Probe() {
    latest.fs = useFileSystem();
    latest.workspace = useWorkspace();
    latest.notes = useNotes();
    return null;
  }
  const { unmount } = render(
    <FileSystemProvider>
      <WorkspaceProvider>
        <NotesProvider>
          <Probe />
        </NotesProvider>
      </WorkspaceProvider>
    </FileSystemProvider>,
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
