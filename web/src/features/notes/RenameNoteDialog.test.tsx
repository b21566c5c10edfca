import { configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { useNotes, type Note } from "@/lib/storage";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { rememberWorkspace, StorageProviders } from "@/testing/renderStorage";
import { RenameNoteDialog } from "./NoteDialogs";

let shell: MemoryShell;
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

/** The dialog on the note as the list held it when the dialog opened. */
let opened: Note | null = null;
function RenameFromList({ onClose }: { onClose: () => void }) {
  const { notes } = useNotes();
  opened ??= notes.find((note) => note.path === "Plan.md") ?? null;
  return <RenameNoteDialog note={opened} onClose={onClose} />;
}

it("a rename refused over an outside edit offers the file on disk, and renames that", async () => {
  rememberWorkspace(shell, "/home/user/Notes", { "Plan.md": "the plan" });
  opened = null;
  const onClose = vi.fn();
  render(
    <StorageProviders>
      <RenameFromList onClose={onClose} />
    </StorageProviders>,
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
