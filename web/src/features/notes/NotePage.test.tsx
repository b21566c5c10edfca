import { useEffect } from "react";
import { act, cleanup, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { createMemoryRouter, Outlet, RouterProvider, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installQuitGuard, SAVE_ACTIVE_NOTE_EVENT, SAVE_NOTE_AS_EVENT } from "@/features/editor";
import {
  QUIT_REQUESTED_EVENT,
  READY_TO_QUIT,
  STAY_OPEN,
  WRITING_BEFORE_QUIT,
} from "@/features/editor/save/quitGuard";
import { EDITOR_SETTINGS_KEY } from "@/lib/editor-settings";
import { keptAtQuitNotice } from "@/lib/storage";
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
  const router = createMemoryRouter(
    [
      {
        element: (
          <>
            <Where />
            <NotesPageProviders>
              <Outlet />
            </NotesPageProviders>
          </>
        ),
        children: [
          { path: "/", element: <p>Home</p> },
          { path: "/todos", element: <p>To-do lists</p> },
          { path: "/note/:id", element: <NotePage /> },
        ],
      },
    ],
    { initialEntries: ["/", path], initialIndex: 1 },
  );
  render(<RouterProvider router={router} />);
  return router;
}

it("opens a note by its address at start-up, waiting for storage instead of leaving", async () => {
  renderAt(notePagePath("Plan.md"));
  expect(screen.getByText("Loading note...")).toBeTruthy();
  await waitFor(() =>
    expect((screen.getByLabelText("Note content") as HTMLTextAreaElement).value).toBe("plan text"),
  );
  expect(shown.location).toBe(notePagePath("Plan.md"));
});

it("opens a note listed before its body arrived by reading it at once, never from an empty text", async () => {
  shell.writeOutside(`${FOLDER}/Long.md`, "---\ntags: [work]\n---\nfirst line\nsecond line");
  // The batch of bodies behind the list stays out: the page must read this one on its own.
  const { release } = shell.holdNext("open_note_bodies");
  renderAt(notePagePath("Long.md"));
  await waitFor(() =>
    expect((screen.getByLabelText("Note content") as HTMLTextAreaElement).value).toBe("first line\nsecond line"),
  );
  const reads = shell.calls.filter((call) => call.name === "read_workspace_notes").map((call) => call.args.relativePaths);
  expect(reads).toContainEqual(["Long.md"]);
  release();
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

describe("leaving the one-note page with unsaved edits asks first", () => {
  const ways: [string, (router: ReturnType<typeof renderAt>) => void][] = [
    ["Back", () => fireEvent.click(screen.getByRole("button", { name: "Back" }))],
    ["another section", (router) => act(() => void router.navigate("/todos"))],
    ["New Note", (router) => act(() => void router.navigate("/", { state: { createNote: true } }))],
  ];
  it.each(ways)(
    "%s: Keep editing stays with the text; Discard changes leaves and writes nothing",
    async (_, leave) => {
      const router = renderAt(notePagePath("Plan.md"));
      await typeInto("plan text, unsaved");
      leave(router);
      const dialog = await screen.findByRole("alertdialog");
      expect(within(dialog).getByText("Discard unsaved changes?")).toBeTruthy();
      expect(within(dialog).getByText(/"Plan" has edits that were never saved/)).toBeTruthy();
      fireEvent.click(within(dialog).getByRole("button", { name: "Keep editing" }));
      await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
      expect(content()).toBe("plan text, unsaved");
      expect(shown.location).toBe(notePagePath("Plan.md"));

      leave(router);
      fireEvent.click(
        within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Discard changes" }),
      );
      await waitFor(() => expect(shown.location).not.toBe(notePagePath("Plan.md")));
      expect(shell.read(`${FOLDER}/Plan.md`)).toBe("plan text");
      expect(localStorage.getItem("plumea-unsaved-note")).toBeNull();
    },
  );

  it("a new title saved on the page moves the address along without asking", async () => {
    renderAt(notePagePath("Plan.md"));
    await typeInto("plan text, renamed");
    fireEvent.change(screen.getByLabelText("Note title"), { target: { value: "Plan renamed" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(shown.location).toBe(notePagePath("Plan renamed.md")));
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});

describe("a reload keeps the open note's unsaved text", () => {
  /** The page goes away with the editor dirty and comes back, as after the web process ended. */
  async function reloadWith(text: string, between = () => undefined as void) {
    renderAt(notePagePath("Plan.md"));
    await typeInto(text);
    cleanup();
    between();
    renderAt(notePagePath("Plan.md"));
    await screen.findByLabelText("Note content");
  }

  it("comes back into the editor as unsaved, the file untouched", async () => {
    await reloadWith("plan text, typed before the reload");
    await waitFor(() => expect(content()).toBe("plan text, typed before the reload"));
    expect(screen.getByText("Unsaved")).toBeTruthy();
    expect(shell.read(`${FOLDER}/Plan.md`)).toBe("plan text");
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(shell.read(`${FOLDER}/Plan.md`)).toContain("typed before the reload"));
    await waitFor(() => expect(localStorage.getItem("plumea-unsaved-note")).toBeNull());
  });

  it("meets a change made outside meanwhile with the conflict question", async () => {
    await reloadWith("plan text, mine", () => shell.writeOutside(`${FOLDER}/Plan.md`, "written outside"));
    expect(await screen.findByText("This note changed outside Plumea")).toBeTruthy();
    expect(content()).toBe("plan text, mine");
    expect(shell.read(`${FOLDER}/Plan.md`)).toBe("written outside");
  });
});

describe("quitting keeps text that cannot be written to its note", () => {
  const quit = async () => {
    act(() => shell.emit(QUIT_REQUESTED_EVENT));
    await waitFor(() => expect(shell.calls.some((call) => call.name === READY_TO_QUIT)).toBe(true));
  };
  const states: [string, () => Promise<void>][] = [
    [
      "an outside change not yet seen",
      async () => shell.writeOutside(`${FOLDER}/Plan.md`, "written outside"),
    ],
    [
      "the conflict question shown and cancelled",
      async () => {
        shell.writeOutside(`${FOLDER}/Plan.md`, "written outside");
        act(() => void window.dispatchEvent(new Event(SAVE_ACTIVE_NOTE_EVENT)));
        fireEvent.click(await screen.findByRole("button", { name: "Cancel" }));
      },
    ],
    [
      "the note removed outside",
      async () => {
        shell.removeOutside(`${FOLDER}/Plan.md`);
        act(() => void window.dispatchEvent(new Event("focus")));
        await screen.findByRole("button", { name: "Keep the note" });
      },
    ],
  ];
  it.each(states)(
    "%s: the text lands in a conflict copy beside it, and the next start says so",
    async (_, into) => {
      removeQuitGuard = installQuitGuard();
      renderAt(notePagePath("Plan.md"));
      await typeInto("plan text, typed before quitting");
      await into();
      await quit();
      expect(shell.read(`${FOLDER}/Plan (conflict 1).md`)).toContain("plan text, typed before quitting");
      expect(shell.read(`${FOLDER}/Plan.md`) ?? "").not.toContain("typed before quitting");
      expect(await keptAtQuitNotice()).toEqual({
        title: "Unsaved edits were kept",
        description:
          "Your unsaved edits to Plan.md could not be written before Plumea quit, so they were saved as Plan (conflict 1).md beside it.",
      });
      expect(localStorage.getItem("plumea-unsaved-note")).toBeNull();
    },
  );

  it("a refused write calls the quit off with the text in the editor, and a crash still puts it back", async () => {
    removeQuitGuard = installQuitGuard();
    renderAt(notePagePath("Plan.md"));
    await typeInto("plan text, on a full disk");
    shell.failures.set("write_workspace_note", () => "No space left on device (os error 28)");
    act(() => shell.emit(QUIT_REQUESTED_EVENT));
    await waitFor(() => expect(shell.calls.some((call) => call.name === STAY_OPEN)).toBe(true));
    expect(shell.calls.some((call) => call.name === READY_TO_QUIT)).toBe(false);
    expect(shell.tree(FOLDER).filter((name) => name.endsWith(".md"))).toEqual(["Plan.md"]);
    expect(content()).toBe("plan text, on a full disk");
    // The program stays: no notice at the next start claims the text went anywhere.
    expect(await keptAtQuitNotice()).toBeNull();
    // Should the program end some other way now, the page's storage still has the text.
    cleanup();
    renderAt(notePagePath("Plan.md"));
    await waitFor(() => expect(content()).toBe("plan text, on a full disk"));
    expect(screen.getByText("Unsaved")).toBeTruthy();
    expect(shell.read(`${FOLDER}/Plan.md`)).toBe("plan text");
  });
});
