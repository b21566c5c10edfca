import { configure, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { WORKSPACE_PATH_KEY } from "@/lib/storage/localStore";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { StorageProviders } from "@/testing/renderStorage";
import { NotesList } from "./NotesList";

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
beforeEach(() => {
  shell = startShellCase();
});
afterEach(endShellCase);

it("shows notes that could not be read in a quiet line under the list, their names on demand", async () => {
  const folder = "/home/user/Failing";
  shell.mkdirs(folder);
  for (const name of ["Fine.md", "Locked.md", "Gone.md"]) shell.writeOutside(`${folder}/${name}`, name);
  // Per note, for the single read and the batched one alike.
  shell.failures.set("read_workspace_note", (args) =>
    args.relativePath === "Fine.md"
      ? null
      : `Permission denied (os error 13): ${folder}/${String(args.relativePath)}`,
  );
  localStorage.setItem(WORKSPACE_PATH_KEY, folder);
  const noop = () => undefined;
  render(
    <TooltipProvider>
      <StorageProviders>
        <NotesList
          activeNoteId={null}
          onSelectNote={noop}
          onRenameNote={noop}
          onMoveNote={noop}
          onDeleteNote={noop}
          onCreateNote={noop}
        />
      </StorageProviders>
    </TooltipProvider>,
  );

  const summary = await screen.findByText("2 notes could not be read.");
  expect(screen.getByText("Fine")).toBeVisible();
  const names = screen.getByRole("list", { name: "Notes that could not be read" });
  expect(names).not.toBeVisible();
  await userEvent.click(summary);
  expect(names).toBeVisible();
  expect(
    within(names)
      .getAllByRole("listitem")
      .map((item) => item.textContent),
  ).toEqual([
    `Gone.md: Permission denied (os error 13): ${folder}/Gone.md`,
    `Locked.md: Permission denied (os error 13): ${folder}/Locked.md`,
  ]);
});
