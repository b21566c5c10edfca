// A test page for the storage layer in browser mode: the real providers and
// file functions over the File System Access API, driven from storage.test.mjs.
import { createRoot } from "react-dom/client";
import { createElement, type ReactNode } from "react";
import * as storage from "@/lib/storage";
import { prepareRoot } from "@/lib/storage/sidecarFiles";
import { loadWorkspaceNotes } from "@/lib/storage/loadNotes";

type Snapshot = {
  status: string;
  rootName: string | null;
  lastError: string | null;
  notesStatus: string;
  notesError: string | null;
  notes: { path: string; title: string; isPinned: boolean }[];
  scanStatus: string;
  expanded: string[];
};

const probe: {
  latest?: {
    fs: storage.FileSystemContextValue;
    notes: storage.NotesContextValue;
    workspace: storage.WorkspaceContextValue;
  };
} = {};

function Probe(): ReactNode {
  probe.latest = {
    fs: storage.useFileSystem(),
    notes: storage.useNotes(),
    workspace: storage.useWorkspace(),
  };
  return null;
}

function snapshot(): Snapshot | null {
  const latest = probe.latest;
  if (!latest) return null;
  return {
    status: latest.fs.status,
    rootName: latest.fs.rootHandle?.name ?? null,
    lastError: latest.fs.lastError,
    notesStatus: latest.notes.notesStatus,
    notesError: latest.notes.notesError,
    notes: latest.notes.notes.map(({ path, title, isPinned }) => ({ path, title, isPinned })),
    scanStatus: latest.workspace.scanStatus,
    expanded: [...latest.workspace.expandedDirectories].sort(),
  };
}

async function pickedRoot(): Promise<storage.BrowserRoot> {
  const handle = await (
    window as unknown as { showDirectoryPicker(): Promise<FileSystemDirectoryHandle> }
  ).showDirectoryPicker();
  return { kind: "browser", name: handle.name, handle };
}

const api = {
  mount() {
    const element = document.createElement("div");
    document.body.append(element);
    createRoot(element).render(
      createElement(
        storage.FileSystemProvider,
        null,
        createElement(
          storage.WorkspaceProvider,
          null,
          createElement(storage.NotesProvider, null, createElement(Probe)),
        ),
      ),
    );
  },
  snapshot,
  select: () => probe.latest!.fs.selectDirectory(),
  forget: () => probe.latest!.fs.forgetDirectory(),
  addNote: async (title: string, content: string) =>
    (await probe.latest!.notes.addNote({ title, content })).path,
  updateNote: async (id: string, changes: storage.NoteChanges, force = false) => {
    try {
      return { ok: true, path: (await probe.latest!.notes.updateNote(id, changes, { force }))?.path ?? null };
    } catch (error) {
      return { ok: false, name: (error as Error).name, message: (error as Error).message };
    }
  },
  async filesLayer() {
    const root = await pickedRoot();
    await prepareRoot(root);
    const first = await storage.writeNoteFile(root, "dir/a.md", "one", null);
    const outside = await root.handle.getDirectoryHandle("dir").then((d) => d.getFileHandle("a.md"));
    await new Promise((resolve) => setTimeout(resolve, 5));
    const writable = await outside.createWritable();
    await writable.write("changed outside!");
    await writable.close();
    const conflict = await storage
      .writeNoteFile(root, "dir/a.md", "two", first.revision)
      .catch((error: Error) => ({ name: error.name, message: error.message }));
    await storage.directoryStore.writeJSON(root, [".plumea", "todos.json"], [{ id: "x" }]);
    const deleteFolder = await storage.deleteNoteFile(root, "dir").then(
      () => "deleted",
      (error: Error) => error.name,
    );
    const moved = await storage.saveNoteAt(root, "dir/a.md", "dir/b.md", "moved", null);
    const emptyLabel = await storage.readNoteRevision(root, "").catch((error: Error) => error.message);
    const scan = await storage.scanWorkspace(root);
    const loaded = await loadWorkspaceNotes(root, scan, []);
    return {
      revisionForm: /^\d+-3$/.test(first.revision),
      conflict,
      deleteFolder,
      moved: moved.path,
      emptyLabel,
      scanned: scan.files.map((file) => file.path),
      loaded: loaded.notes.map((note) => [note.path, note.content]),
    };
  },
};

(window as unknown as { storageTest: typeof api }).storageTest = api;
