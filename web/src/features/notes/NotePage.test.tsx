import { useEffect } from "react";
import { act, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { SAVE_NOTE_AS_EVENT } from "@/features/editor";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase, stubResizeObserver } from "@/testing/pageStubs";
import { NotesPageProviders, rememberWorkspace } from "@/testing/renderStorage";
import { NotePage, notePagePath } from "./NotePage";

vi.mock("@/components/layout/app-layout", async () => (await import("@/testing/pageStubs")).bareAppLayout);
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 90_000 });

const FOLDER = "/home/user/One note";
let shell: MemoryShell;

beforeEach(() => {
  shell = startShellCase();
  stubResizeObserver();
  rememberWorkspace(shell, FOLDER, { "Plan.md": "plan text" });
});
afterEach(endShellCase);

const shown = { location: "" };
function Where() {
  const { pathname } = useLocation();
  useEffect(() => {
    shown.location = pathname;
  }, [pathname]);
  return null;
}

function renderAt(path: string) {
  render(
    <MemoryRouter initialEntries={[path]}>
      <Where />
      <NotesPageProviders>
        <Routes>
          <Route path="/" element={<p>Home</p>} />
          <Route path="/note/:id" element={<NotePage />} />
        </Routes>
      </NotesPageProviders>
    </MemoryRouter>,
  );
}

it("opens a note by its address at start-up, waiting for storage instead of leaving", async () => {
  renderAt(notePagePath("Plan.md"));
  expect(screen.getByText("Loading note...")).toBeTruthy();
  await waitFor(() =>
    expect((screen.getByLabelText("Note content") as HTMLTextAreaElement).value).toBe("plan text"),
  );
  expect(shown.location).toBe(notePagePath("Plan.md"));
});

it("goes on with the copy after Save a copy", async () => {
  renderAt(notePagePath("Plan.md"));
  const area = await screen.findByLabelText("Note content");
  fireEvent.change(area, { target: { value: "plan text, edited" } });
  act(() => {
    window.dispatchEvent(new Event(SAVE_NOTE_AS_EVENT));
  });
  fireEvent.change(await screen.findByLabelText("Title"), { target: { value: "Plan copy" } });
  fireEvent.click(screen.getByRole("button", { name: "Save copy" }));
  await waitFor(() => expect(shown.location).toBe(notePagePath("Plan copy.md")));
  expect(shell.read(`${FOLDER}/Plan.md`)).toBe("plan text");
  expect(shell.read(`${FOLDER}/Plan copy.md`)).toMatch(/plan text, edited$/);
  await waitFor(() => expect(screen.queryByText("Unsaved")).toBeNull());
  // The next save writes the copy, with no conflict.
  fireEvent.change(screen.getByLabelText("Note content"), { target: { value: "copy, again" } });
  fireEvent.click(screen.getByRole("button", { name: "Save" }));
  await waitFor(() => expect(shell.read(`${FOLDER}/Plan copy.md`)).toMatch(/copy, again$/));
  expect(shell.read(`${FOLDER}/Plan.md`)).toBe("plan text");
});
