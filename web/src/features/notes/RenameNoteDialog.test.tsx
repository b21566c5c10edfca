import { configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { FileSystemProvider, NotesProvider, useNotes, WorkspaceProvider, type Note } from "@/lib/storage";
import { WORKSPACE_PATH_KEY } from "@/lib/storage/localStore";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { RenameNoteDialog } from "./NoteDialogs";

let shell: MemoryShell;
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  shell = installMemoryShell();
  localStorage.clear();
  for (const level of ["error", "warn", "info"] as const)
    vi.spyOn(console, level).mockImplementation(() => undefined);
});
afterEach(() => {
  removeShell();
  vi.restoreAllMocks();
});

/** The dialog on the note as the list held it when the dialog opened. */
let opened: Note | null = null;
function RenameFromList({ onClose }: { onClose: () => void }) {
  const { notes } = useNotes();
  opened ??= notes.find((note) => note.path === "Plan.md") ?? null;
  return <RenameNoteDialog note={opened} onClose={onClose} />;
}

it("a rename refused over an outside edit offers the file on disk, and renames that", async () => {
  shell.mkdirs("/home/user/Notes");
  shell.writeOutside("/home/user/Notes/Plan.md", "the plan");
  localStorage.setItem(WORKSPACE_PATH_KEY, "/home/user/Notes");
  opened = null;
  const onClose = vi.fn();
  render(
    <FileSystemProvider>
      <WorkspaceProvider>
        <NotesProvider>
          <RenameFromList onClose={onClose} />
        </NotesProvider>
      </WorkspaceProvider>
    </FileSystemProvider>,
  );
  const title = await screen.findByLabelText("Title");
  shell.writeOutside("/home/user/Notes/Plan.md", "the plan, edited on the laptop");

  fireEvent.change(title, { target: { value: "Trip" } });
  fireEvent.click(screen.getByRole("button", { name: "Rename note" }));
  expect(await screen.findByRole("alert")).toHaveTextContent(
    "Plan.md changed outside Plumea since it was opened.",
  );
  expect(shell.read("/home/user/Notes/Plan.md")).toBe("the plan, edited on the laptop");

  fireEvent.click(screen.getByRole("button", { name: "Use the file on disk" }));
  await waitFor(() => expect(onClose).toHaveBeenCalled());
  expect(shell.read("/home/user/Notes/Plan.md")).toBeNull();
  expect(shell.read("/home/user/Notes/Trip.md")).toContain("the plan, edited on the laptop");
});
