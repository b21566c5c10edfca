import { configure, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { StorageProviders } from "@/testing/renderStorage";
import { LegacyImportDialog } from "./ImportDialogs";
import { WORKSPACE_PATH_KEY } from "@/lib/storage/localStore";

let shell: MemoryShell;
// Loads and the debounced saves run through many small async steps; give a busy machine room.
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

it("offers older notes with their sources and count, imports them and reports the outcome", async () => {
  shell.mkdirs("/ws");
  shell.writeOutside(
    "/ws/data/notes/notes.json",
    JSON.stringify({ notes: Array.from({ length: 9 }, (_, i) => ({ title: `Old ${i}` })) }),
  );
  localStorage.setItem("plumea-notes", JSON.stringify([{ title: "Kept in the browser" }]));
  localStorage.setItem(WORKSPACE_PATH_KEY, "/ws");
  const onToast = vi.fn();
  render(
    <StorageProviders>
      <LegacyImportDialog onToast={onToast} />
    </StorageProviders>,
  );
  expect(await screen.findByRole("dialog", { name: "Import 10 older notes?" })).toHaveTextContent(
    "Plumea found notes in the old notes file in this folder and your browser storage. Importing writes them into your workspace folder as Markdown files. Nothing is removed from the old storage.",
  );
  expect(screen.getAllByRole("listitem").map((item) => item.textContent)).toEqual([
    ...Array.from({ length: 8 }, (_, i) => `Old ${i}`),
    "and 2 more",
  ]);

  await userEvent.click(screen.getByRole("button", { name: "Import notes" }));
  await waitFor(() =>
    expect(onToast).toHaveBeenCalledWith({
      title: "10 notes imported",
      description: "They are in your workspace folder now. Your old notes were left alone.",
      destructive: false,
    }),
  );
  expect(screen.queryByRole("dialog")).toBeNull();
  expect(shell.read("/ws/Kept in the browser.md")).toMatch(/^---\ncreated: /);
});
