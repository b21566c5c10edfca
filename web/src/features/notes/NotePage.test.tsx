import { useEffect } from "react";
import { act, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installQuitGuard, SAVE_ACTIVE_NOTE_EVENT, SAVE_NOTE_AS_EVENT } from "@/features/editor";
import { QUIT_REQUESTED_EVENT, READY_TO_QUIT, WRITING_BEFORE_QUIT } from "@/features/editor/save/quitGuard";
import { EDITOR_SETTINGS_KEY } from "@/lib/editor-settings";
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
let removeQuitGuard = () => undefined as void;
afterEach(() => {
  removeQuitGuard();
  endShellCase();
});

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
    <MemoryRouter initialEntries={["/", path]} initialIndex={1}>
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

const content = () => (screen.getByLabelText("Note content") as HTMLTextAreaElement).value;
const typeInto = async (text: string) => {
  const area = await screen.findByLabelText("Note content");
  await waitFor(() => expect(content()).toBe("plan text"));
  fireEvent.change(area, { target: { value: text } });
};

it("leaving the page within a second of typing still writes the waiting autosave", async () => {
  localStorage.setItem(EDITOR_SETTINGS_KEY, JSON.stringify({ autoSave: true }));
  renderAt(notePagePath("Plan.md"));
  await typeInto("plan text, typed just before leaving");
  fireEvent.click(screen.getByRole("button", { name: "Back" }));
  await screen.findByText("Home");
  await waitFor(() => expect(shell.read(`${FOLDER}/Plan.md`)).toContain("typed just before leaving"), {
    timeout: 10_000,
  });
});

it("after an outside edit, focus, Cancel, focus and Save: the outside text is not overwritten", async () => {
  renderAt(notePagePath("Plan.md"));
  await typeInto("plan text, mine");
  shell.writeOutside(`${FOLDER}/Plan.md`, "written outside");
  act(() => void window.dispatchEvent(new Event("focus")));
  fireEvent.click(await screen.findByRole("button", { name: "Cancel" }));
  await waitFor(() => expect(screen.queryByRole("button", { name: "Keep my version" })).toBeNull());
  act(() => void window.dispatchEvent(new Event("focus")));
  act(() => void window.dispatchEvent(new Event(SAVE_ACTIVE_NOTE_EVENT)));
  // Save asks again instead of writing.
  expect(await screen.findByRole("button", { name: "Keep my version" })).toBeTruthy();
  expect(shell.read(`${FOLDER}/Plan.md`)).toBe("written outside");
  expect(content()).toBe("plan text, mine");
});

it("quitting from the tray with autosave off writes the open note's edits, then answers", async () => {
  removeQuitGuard = installQuitGuard();
  renderAt(notePagePath("Plan.md"));
  await typeInto("plan text, typed before quitting");
  act(() => shell.emit(QUIT_REQUESTED_EVENT));
  await waitFor(() => expect(shell.calls.some((call) => call.name === READY_TO_QUIT)).toBe(true));
  expect(shell.read(`${FOLDER}/Plan.md`)).toContain("typed before quitting");
  // The shell heard at once that the page is writing, and only then that it may end.
  const words = shell.calls.map((call) => call.name).filter((name) => name.includes("quit"));
  expect(words).toEqual([WRITING_BEFORE_QUIT, READY_TO_QUIT]);
});

it("quitting with no note open is answered at once", async () => {
  removeQuitGuard = installQuitGuard();
  act(() => shell.emit(QUIT_REQUESTED_EVENT));
  await waitFor(() => expect(shell.calls.some((call) => call.name === READY_TO_QUIT)).toBe(true));
});
