import { fireEvent, render, screen } from "@testing-library/react";
import { expect, it, vi } from "vitest";
import { FolderRow, type FolderRowProps } from "./FolderRow";
import type { NoteFolder, TreeNote } from "./noteTree";

const folder = (noteCount: number): NoteFolder<TreeNote> => ({
  path: "Work/Inner",
  name: "Inner",
  noteCount,
  notes: [],
  folders: [],
});

const props = (overrides: Partial<FolderRowProps> = {}): FolderRowProps => ({
  folder: folder(2),
  depth: 1,
  expanded: false,
  tabStop: false,
  canManageDirectories: true,
  onToggle: () => undefined,
  onCreateNote: () => undefined,
  onFolderAction: () => undefined,
  ...overrides,
});

it("draws one folder's row: its toggle says whether it is open, its menu is named after it", () => {
  const onToggle = vi.fn();
  const { rerender } = render(<FolderRow {...props({ onToggle })} />);
  const toggle = screen.getByRole("button", { name: "Inner2" });
  expect(toggle).toHaveAttribute("aria-expanded", "false");
  expect(toggle).toHaveAttribute("tabindex", "-1");
  expect(screen.getByRole("button", { name: "Folder actions for Inner" })).toBeInTheDocument();
  fireEvent.click(toggle);
  expect(onToggle).toHaveBeenCalledWith("Work/Inner");

  rerender(<FolderRow {...props({ onToggle, expanded: true, tabStop: true })} />);
  expect(toggle).toHaveAttribute("aria-expanded", "true");
  expect(toggle).toHaveAttribute("tabindex", "0");
});

it("redraws for a rebuilt folder only when its name, count or state changed", () => {
  const base = props();
  const { container, rerender } = render(<FolderRow {...base} />);
  const count = () => container.querySelector(".tabular-nums")?.textContent;
  const element = container.firstElementChild;
  // A new object with the same contents: nothing to draw.
  rerender(<FolderRow {...base} folder={folder(2)} />);
  expect(container.firstElementChild).toBe(element);
  expect(count()).toBe("2");
  rerender(<FolderRow {...base} folder={folder(3)} />);
  expect(count()).toBe("3");
});
