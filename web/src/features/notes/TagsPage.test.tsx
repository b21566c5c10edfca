import { configure, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { rememberWorkspace, renderPageAt } from "@/testing/renderStorage";
import { TagsPage } from "./TagsPage";

vi.mock("@/components/layout/app-layout", async () => (await import("@/testing/pageStubs")).bareAppLayout);
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

const FOLDER = "/home/user/Tags page";
const QUESTION = "Are you sure you want to delete this tag? It will be removed from all notes.";
let shell: MemoryShell;

beforeEach(() => {
  shell = startShellCase();
  rememberWorkspace(shell, FOLDER, {
    "data/notes/tags.json": JSON.stringify([
      { id: "1", name: "Personal", color: "#9b87f5" },
      { id: "2", name: "Work", color: "#0EA5E9" },
    ]),
  });
});
afterEach(endShellCase);

const storedTagNames = () =>
  (JSON.parse(shell.read(`${FOLDER}/data/notes/tags.json`) ?? "[]") as { name: string }[]).map(
    (tag) => tag.name,
  );

it("asks in the page's own dialog before a tag is deleted: Cancel keeps it, Delete deletes it", async () => {
  const browserConfirm = vi.spyOn(window, "confirm");
  renderPageAt("/tags", <TagsPage />);

  fireEvent.click(await screen.findByRole("button", { name: "Delete tag Work" }));
  expect(await screen.findByRole("alertdialog")).toHaveTextContent(QUESTION);
  fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
  await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
  expect(screen.getByRole("button", { name: "Delete tag Work" })).toBeInTheDocument();
  expect(storedTagNames()).toEqual(["Personal", "Work"]);

  fireEvent.click(screen.getByRole("button", { name: "Delete tag Work" }));
  await screen.findByRole("alertdialog");
  fireEvent.click(screen.getByRole("button", { name: "Delete" }));
  await waitFor(() => expect(screen.queryByRole("button", { name: "Delete tag Work" })).toBeNull());
  await waitFor(() => expect(storedTagNames()).toEqual(["Personal"]));
  expect(browserConfirm).not.toHaveBeenCalled();
});
