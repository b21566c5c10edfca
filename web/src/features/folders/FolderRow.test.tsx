import { render, screen } from "@testing-library/react";
import { expect, it, vi } from "vitest";
import { FolderRow } from "./FolderRow";
import type { NoteFolder, TreeNote } from "./noteTree";

vi.mock("@/lib/storage", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/storage")>()),
  useWorkspace: () => ({
    expandedDirectories: new Set(["Work", "Work/Inner"]),
    toggleDirectory: () => undefined,
    canManageDirectories: true,
  }),
}));

const note = (id: string): TreeNote => ({ id, title: id }) as unknown as TreeNote;
const folder: NoteFolder<TreeNote> = {
  path: "Work",
  name: "Work",
  noteCount: 2,
  notes: [note("Plan")],
  folders: [{ path: "Work/Inner", name: "Inner", noteCount: 1, notes: [note("Deep")], folders: [] }],
} as unknown as NoteFolder<TreeNote>;

it("nests an open folder's folders and notes as plain lists, so every row has a list parent", () => {
  render(
    <ul aria-label="Folders">
      <FolderRow
        folder={folder}
        depth={0}
        renderNote={(item) => <span>{item.id}</span>}
        onCreateNote={() => undefined}
        onFolderAction={() => undefined}
      />
    </ul>,
  );
  expect(screen.queryAllByRole("group")).toEqual([]);
  for (const name of ["Work", "Notes in Work", "Notes in Inner"]) {
    expect(screen.getByRole("list", { name })).toBeInTheDocument();
  }
  for (const item of screen.getAllByRole("listitem")) {
    expect(item.parentElement?.tagName).toBe("UL");
    expect(item.parentElement?.getAttribute("role")).toBeNull();
  }
  // Each folder is a group of the roving list, so Left from a note finds its folder.
  expect(document.querySelectorAll("li[data-nav-group]")).toHaveLength(2);
});
