import { configure, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { MemoryShell } from "@/testing/memoryShell";
import { dataFixtureText } from "@/testing/noteFixtures";
import { endShellCase, startShellCase, stubResizeObserver } from "@/testing/pageStubs";
import { rememberWorkspace, renderPageAt } from "@/testing/renderStorage";
import { NotesPage } from "./NotesPage";
import { TagsPage } from "./TagsPage";

// Warnings about saves that cannot happen are shown on the pages whose saves they hold back.
vi.mock("@/components/layout/app-layout", async () => (await import("@/testing/pageStubs")).bareAppLayout);
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 60_000 });

const FOLDER = "/home/user/Notices";
let shell: MemoryShell;

beforeEach(() => {
  shell = startShellCase();
  stubResizeObserver();
  vi.stubGlobal("innerWidth", 500);
  vi.stubGlobal("matchMedia", () => ({ matches: true, addEventListener() {}, removeEventListener() {} }));
  rememberWorkspace(shell, FOLDER, { "A.md": "text of A" });
});
afterEach(endShellCase);

it("the tags page says that an unreadable tag list holds its changes back", async () => {
  shell.writeOutside(`${FOLDER}/data/notes/tags.json`, "[{broken");
  renderPageAt("/tags", <TagsPage />);
  const alert = await screen.findByRole("alert");
  expect(alert.textContent).toContain("data/notes/tags.json could not be read, so tag changes are not saved");
  expect(shell.read(`${FOLDER}/data/notes/tags.json`)).toBe("[{broken");
});

it("the notes page says that a tag list that is not a list holds tag changes back", async () => {
  const text = dataFixtureText("tags-not-a-list.json");
  shell.writeOutside(`${FOLDER}/data/notes/tags.json`, text);
  renderPageAt("/", <NotesPage />);
  const alert = await screen.findByRole("alert");
  expect(alert.textContent).toContain("data/notes/tags.json could not be read, so tag changes are not saved");
  expect(alert.textContent).toContain("holds JSON that is not a list");
  await screen.findByText("A", { selector: "[data-note] span" });
  expect(shell.read(`${FOLDER}/data/notes/tags.json`)).toBe(text);
});

it("the tags page shows a conflicting copy of the tag list, and Merge keeps both versions", async () => {
  const tags = [{ id: "t1", name: "Travel", color: "#10B981" }];
  shell.writeOutside(`${FOLDER}/data/notes/tags.json`, JSON.stringify(tags));
  const copy = `${FOLDER}/data/notes/tags.sync-conflict-20261217-031500-ABCDEF7.json`;
  shell.writeOutside(copy, JSON.stringify([{ id: "t1", name: "Trips", color: "#10B981" }]));
  renderPageAt("/tags", <TagsPage />);
  const alert = await screen.findByRole("alert");
  expect(alert.textContent).toContain(
    "data/notes/tags.sync-conflict-20261217-031500-ABCDEF7.json is a conflicting copy of data/notes/tags.json",
  );
  fireEvent.click(screen.getByRole("button", { name: "Merge" }));
  await waitFor(() => expect(shell.read(copy)).toBeNull());
  const names = (JSON.parse(shell.read(`${FOLDER}/data/notes/tags.json`)!) as { name: string }[]).map(
    (tag) => tag.name,
  );
  expect(names).toEqual(["Travel", "Trips"]);
  await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
});

it("a rename the folder refuses leaves the note in its old file, with its text saved", async () => {
  // A rename is one move of the file: it happens whole or not at all, never as a copy and a removal.
  shell.failures.set("move_workspace_note", () => "Permission denied (os error 13)");
  renderPageAt("/", <NotesPage />);
  const row = await screen.findByText("A", { selector: "[data-note] span" });
  fireEvent.click(row.closest("[data-note]")!.querySelector("button")!);
  const title = (await screen.findByLabelText("Note title")) as HTMLInputElement;
  const area = (await screen.findByLabelText("Note content")) as HTMLTextAreaElement;
  fireEvent.change(title, { target: { value: "B" } });
  fireEvent.change(area, { target: { value: "new text" } });
  fireEvent.click(screen.getByRole("button", { name: "Save" }));
  await waitFor(() => expect(shell.read(`${FOLDER}/A.md`)).toContain("new text"));
  expect(shell.read(`${FOLDER}/B.md`)).toBeNull();
  expect(shell.calls.some((call) => call.name === "shell.fs.remove")).toBe(false);
});
