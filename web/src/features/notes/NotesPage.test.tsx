import { act, cleanup, configure, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { EDITOR_SETTINGS_KEY } from "@/lib/editor-settings";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase, stubResizeObserver } from "@/testing/pageStubs";
import { rememberWorkspace, renderPageAt } from "@/testing/renderStorage";
import { NOTE_SEARCH_EVENT } from "./NotesList";
import { NotesPage } from "./NotesPage";

vi.mock("@/components/layout/app-layout", async () => (await import("@/testing/pageStubs")).bareAppLayout);
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 90_000 });

const FOLDER = "/home/user/Notes page";
let shell: MemoryShell;
const widthListeners = new Set<() => void>();

/** The window takes a new width, as a resize across the narrow layout's edge does. */
function resizeWindow(width: number) {
  act(() => {
    vi.stubGlobal("innerWidth", width);
    for (const listener of widthListeners) listener();
  });
}

beforeEach(() => {
  shell = startShellCase();
  vi.stubGlobal("innerWidth", 500);
  stubResizeObserver();
  widthListeners.clear();
  vi.stubGlobal("matchMedia", () => ({
    matches: window.innerWidth < 768,
    addEventListener: (_: string, listener: () => void) => widthListeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => widthListeners.delete(listener),
  }));
  // jsdom lacks what the folder select calls on pointer and keyboard use.
  Object.assign(Element.prototype, {
    hasPointerCapture: () => false,
    releasePointerCapture: () => undefined,
    scrollIntoView: () => undefined,
  });
  rememberWorkspace(shell, FOLDER, { "A.md": "text of A", "Imported.md": "imported text" });
});
afterEach(endShellCase);

const renderNotesPage = () => renderPageAt("/", <NotesPage />);

/** Opens A from the list and types into it; resolves to the text area. */
async function editA(text: string): Promise<HTMLTextAreaElement> {
  const row = await screen.findByText("A", { selector: "[data-note] span" });
  fireEvent.click(row.closest("[data-note]")!.querySelector("button")!);
  const area = (await screen.findByLabelText("Note content")) as HTMLTextAreaElement;
  await waitFor(() => expect(area.value).toBe("text of A"));
  fireEvent.change(area, { target: { value: text } });
  return area;
}

it("heads the root's notes below the folders one level under the page's own heading", async () => {
  shell.writeOutside(`${FOLDER}/Projects/Plan.md`, "plan");
  renderNotesPage();
  expect(await screen.findByRole("heading", { level: 2, name: "Uncategorized" })).toBeInTheDocument();
  expect(screen.getByRole("heading", { level: 1, name: "Notes" })).toBeInTheDocument();
});

it("opens an imported note through the unsaved-edits guard, in a fresh editor", async () => {
  const router = renderNotesPage();
  await editA("text of A, edited");

  act(() => {
    void router.navigate("/", { state: { openNote: "Imported.md" } });
  });
  const guard = await screen.findByRole("alertdialog");
  expect(within(guard).getByText("Discard unsaved changes?")).toBeTruthy();
  expect((screen.getByLabelText("Note content") as HTMLTextAreaElement).value).toBe("text of A, edited");
  fireEvent.click(within(guard).getByRole("button", { name: /Discard/ }));

  await waitFor(() =>
    expect((screen.getByLabelText("Note content") as HTMLTextAreaElement).value).toBe("imported text"),
  );
  expect((screen.getByLabelText("Note title") as HTMLInputElement).value).toBe("Imported");
  expect(shell.read(`${FOLDER}/Imported.md`)).toBe("imported text");
  expect(shell.read(`${FOLDER}/A.md`)).toBe("text of A");
});

const switchPane = (name: string) =>
  fireEvent.click(within(screen.getByRole("group", { name: "Switch pane" })).getByRole("button", { name }));

describe("a change of layout keeps the open editor", () => {
  const changes: [string, () => void][] = [
    ["the list pane", () => switchPane("Notes")],
    ["note search", () => act(() => void window.dispatchEvent(new Event(NOTE_SEARCH_EVENT)))],
    ["a resize across 768 px and back", () => (resizeWindow(1024), resizeWindow(500))],
  ];

  it.each(changes)("%s leaves unsaved text in the editor, still marked unsaved", async (_, change) => {
    renderNotesPage();
    await editA("text of A, kept");
    change();
    if (screen.queryByRole("button", { name: "Editor", pressed: false })) switchPane("Editor");
    const area = (await screen.findByLabelText("Note content")) as HTMLTextAreaElement;
    expect(area.value).toBe("text of A, kept");
    expect(screen.getByText("Unsaved")).toBeTruthy();
    expect(shell.read(`${FOLDER}/A.md`)).toBe("text of A");
  });

  it.each(changes)("%s lets the waiting autosave write the text", async (_, change) => {
    localStorage.setItem(EDITOR_SETTINGS_KEY, JSON.stringify({ autoSave: true }));
    renderNotesPage();
    await editA("text of A, autosaved");
    change();
    await waitFor(() => expect(shell.read(`${FOLDER}/A.md`)).toContain("text of A, autosaved"), {
      timeout: 10_000,
    });
  });
});

it("opens the folder a note was moved into, so the note stays in view", async () => {
  const user = userEvent.setup();
  shell.mkdirs(`${FOLDER}/Archive/Old`);
  renderNotesPage();
  // The first visit opens the root's folders; "Old" inside "Archive" stays closed.
  const archive = await screen.findByRole("button", { name: /^Archive/, expanded: true });
  expect(screen.getByRole("button", { name: /^Old/, expanded: false })).toBeInTheDocument();
  await user.click(archive);
  expect(archive).toHaveAttribute("aria-expanded", "false");

  await user.click(screen.getByRole("button", { name: "Actions for A" }));
  await user.click(await screen.findByRole("menuitem", { name: "Move to..." }));
  const dialog = await screen.findByRole("dialog", { name: "Move note" });
  await user.click(within(dialog).getByRole("combobox", { name: "Destination folder" }));
  await user.click(await screen.findByRole("option", { name: /Archive\/Old$/ }));
  await user.click(within(dialog).getByRole("button", { name: "Move note" }));

  await waitFor(() => expect(shell.read(`${FOLDER}/Archive/Old/A.md`)).toContain("text of A"));
  const row = await screen.findByText("A", { selector: "[data-note='Archive/Old/A.md'] span" });
  expect(row).toBeVisible();
  expect(screen.getByRole("button", { name: /^Archive/ })).toHaveAttribute("aria-expanded", "true");
  expect(screen.getByRole("button", { name: /^Old/ })).toHaveAttribute("aria-expanded", "true");
});

it("gives the focus to a moved note's row when it lands far below the rows drawn", async () => {
  const user = userEvent.setup();
  shell.removeOutside(`${FOLDER}/A.md`);
  shell.writeOutside(`${FOLDER}/00 First/A.md`, "text of A");
  // Open folders with their "Empty folder" lines put the last one well past the drawn rows.
  for (let index = 10; index < 70; index++) shell.mkdirs(`${FOLDER}/F${index}`);
  shell.mkdirs(`${FOLDER}/zz Last`);
  renderNotesPage();

  await user.click(await screen.findByRole("button", { name: "Actions for A" }));
  await user.click(await screen.findByRole("menuitem", { name: "Move to..." }));
  const dialog = await screen.findByRole("dialog", { name: "Move note" });
  await user.click(within(dialog).getByRole("combobox", { name: "Destination folder" }));
  await user.click(await screen.findByRole("option", { name: /zz Last$/ }));
  await user.click(within(dialog).getByRole("button", { name: "Move note" }));

  await waitFor(() => expect(shell.read(`${FOLDER}/zz Last/A.md`)).toContain("text of A"));
  await waitFor(() =>
    expect(document.activeElement).toBe(document.querySelector("[data-note='zz Last/A.md'] [data-nav-item]")),
  );
});

it("keeps the list one tab stop: arrows move, folders open and close, Enter opens, Shift+F10 opens the menu", async () => {
  const user = userEvent.setup();
  shell.writeOutside(`${FOLDER}/Archive/B.md`, "text of B");
  renderNotesPage();
  const archive = await screen.findByRole("button", { name: /^Archive/, expanded: true });
  const rowOf = (title: string) =>
    screen.getByText(title, { selector: "[data-note] span" }).closest("button") as HTMLButtonElement;
  await screen.findByText("B", { selector: "[data-note] span" });

  // From the filter, one Tab reaches the list and the next leaves it, whatever the row count.
  const list = archive.closest("ul")!.parentElement!;
  const inList = () => list.contains(document.activeElement);
  await user.click(screen.getByRole("button", { name: /^All/ }));
  await user.tab();
  expect(screen.getByRole("button", { name: /^Starred/ })).toHaveFocus();
  await user.tab();
  expect(archive).toHaveFocus();
  expect(list.querySelectorAll("[tabindex='0']")).toHaveLength(1);
  await user.tab();
  expect(inList()).toBe(false);
  await user.tab({ shift: true });
  expect(archive).toHaveFocus();

  // Down through the tree, Home and End, Left from a note to its folder.
  await user.keyboard("{ArrowDown}");
  expect(rowOf("B")).toHaveFocus();
  await user.keyboard("{ArrowDown}");
  expect(document.activeElement?.textContent).toMatch(/^(A|Imported)/);
  await user.keyboard("{End}");
  const last = document.activeElement;
  await user.keyboard("{Home}");
  expect(archive).toHaveFocus();
  await user.keyboard("{End}{ArrowDown}");
  expect(document.activeElement).toBe(last);
  await user.keyboard("{Home}{ArrowDown}{ArrowLeft}");
  expect(archive).toHaveFocus();

  // Left closes an open folder, Right opens it and then enters it.
  await user.keyboard("{ArrowLeft}");
  expect(archive).toHaveAttribute("aria-expanded", "false");
  expect(screen.queryByText("B", { selector: "[data-note] span" })).not.toBeInTheDocument();
  await user.keyboard("{ArrowRight}");
  expect(archive).toHaveAttribute("aria-expanded", "true");
  await user.keyboard("{ArrowRight}");
  expect(rowOf("B")).toHaveFocus();

  // The row's menu on its own key; closing it hands the focus back to the row.
  await user.keyboard("{Shift>}{F10}{/Shift}");
  const menu = await screen.findByRole("menu");
  expect(within(menu).getByRole("menuitem", { name: "Rename" })).toBeInTheDocument();
  await user.keyboard("{Escape}");
  await waitFor(() => expect(rowOf("B")).toHaveFocus());
  await user.keyboard("{ArrowUp}");
  await user.keyboard("{ContextMenu}");
  expect(await screen.findByRole("menuitem", { name: /New note here/ })).toBeInTheDocument();
  await user.keyboard("{Escape}");
  await waitFor(() => expect(archive).toHaveFocus());

  // Enter opens the note.
  await user.keyboard("{ArrowDown}{Enter}");
  const area = (await screen.findByLabelText("Note content")) as HTMLTextAreaElement;
  await waitFor(() => expect(area.value).toBe("text of B"));
});

it("puts the cursor in the title of every new note", async () => {
  const user = userEvent.setup();
  renderNotesPage();
  await screen.findByText("A", { selector: "[data-note] span" });
  await user.click(screen.getByRole("button", { name: "New note in the workspace root" }));
  expect(await screen.findByLabelText("Note title")).toHaveFocus();
  await user.type(screen.getByLabelText("Note content"), "draft");
  await user.click(screen.getByRole("button", { name: "New Note" }));
  await user.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: /Discard/ }));
  await waitFor(() => expect(screen.getByLabelText("Note title")).toHaveFocus());
  expect((screen.getByLabelText("Note content") as HTMLTextAreaElement).value).toBe("");
});

describe("the open note and its file on the Notes page", () => {
  const rescan = () => {
    switchPane("Notes");
    fireEvent.click(screen.getByRole("button", { name: "Rescan the workspace folder" }));
    switchPane("Editor");
  };
  const content = () => (screen.getByLabelText("Note content") as HTMLTextAreaElement).value;

  it("Rescan folder shows a clean editor the text another program wrote", async () => {
    renderNotesPage();
    await editA("text of A");
    shell.writeOutside(`${FOLDER}/A.md`, "written outside");
    rescan();
    await waitFor(() => expect(content()).toBe("written outside"));
    expect(screen.getByText("Saved")).toBeTruthy();
  });

  it("Rescan folder with edits asks about the outside text at once and writes nothing", async () => {
    renderNotesPage();
    await editA("typed in A");
    shell.writeOutside(`${FOLDER}/A.md`, "written outside");
    rescan();
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText(/A\.md/)).toBeTruthy();
    expect(content()).toBe("typed in A");
    expect(shell.read(`${FOLDER}/A.md`)).toBe("written outside");
  });

  it("a note removed outside, then Rescan folder, with edits: the editor asks whether to keep it", async () => {
    renderNotesPage();
    await editA("typed in A");
    shell.removeOutside(`${FOLDER}/A.md`);
    rescan();
    const dialog = await screen.findByRole("dialog");
    fireEvent.click(within(dialog).getByRole("button", { name: /Keep/ }));
    await waitFor(() => expect(shell.read(`${FOLDER}/A.md`)).toContain("typed in A"));
  });
});

it("a new note's draft goes with its folder when the folder is renamed, and never brings the old one back", async () => {
  const user = userEvent.setup();
  shell.writeOutside(`${FOLDER}/Projects/Idea.md`, "idea");
  renderNotesPage();
  const actions = await screen.findByRole("button", { name: "Folder actions for Projects" });
  await user.click(actions);
  await user.click(await screen.findByRole("menuitem", { name: /New note here/ }));
  await user.type(await screen.findByLabelText("Note title"), "Draft");
  await user.type(screen.getByLabelText("Note content"), "draft text");

  switchPane("Notes");
  await user.click(screen.getByRole("button", { name: "Folder actions for Projects" }));
  await user.click(await screen.findByRole("menuitem", { name: /Rename/ }));
  const dialog = await screen.findByRole("dialog");
  const name = within(dialog).getByLabelText("Name");
  await user.clear(name);
  await user.type(name, "Work");
  await user.click(within(dialog).getByRole("button", { name: "Rename" }));
  await waitFor(() => expect(shell.isDirectory(`${FOLDER}/Work`)).toBe(true));

  switchPane("Editor");
  fireEvent.click(screen.getByRole("button", { name: "Save" }));
  await waitFor(() => expect(shell.read(`${FOLDER}/Work/Draft.md`)).toContain("draft text"));
  expect(shell.isDirectory(`${FOLDER}/Projects`)).toBe(false);
});

const pause = (ms: number) => act(() => new Promise<void>((resolve) => setTimeout(resolve, ms)));

it("with autosave on, the discard question holds the autosave and Discard changes writes nothing", async () => {
  localStorage.setItem(EDITOR_SETTINGS_KEY, JSON.stringify({ autoSave: true }));
  const router = renderNotesPage();
  await editA("text of A, thrown away");
  act(() => void router.navigate("/", { state: { openNote: "Imported.md" } }));
  const guard = await screen.findByRole("alertdialog");
  // Longer than the autosave's pause: the question waits, and nothing is written meanwhile.
  await pause(2_000);
  expect(shell.read(`${FOLDER}/A.md`)).toBe("text of A");
  fireEvent.click(within(guard).getByRole("button", { name: "Discard changes" }));
  await waitFor(() =>
    expect((screen.getByLabelText("Note content") as HTMLTextAreaElement).value).toBe("imported text"),
  );
  await pause(2_000);
  expect(shell.read(`${FOLDER}/A.md`)).toBe("text of A");
});

it("with autosave on, Keep editing lets the autosave write the text", async () => {
  localStorage.setItem(EDITOR_SETTINGS_KEY, JSON.stringify({ autoSave: true }));
  const router = renderNotesPage();
  await editA("text of A, kept");
  act(() => void router.navigate("/", { state: { openNote: "Imported.md" } }));
  fireEvent.click(
    within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Keep editing" }),
  );
  await waitFor(() => expect(shell.read(`${FOLDER}/A.md`)).toContain("text of A, kept"), { timeout: 10_000 });
});

it("after a reload, the note whose unsaved text the page kept opens again with it", async () => {
  renderNotesPage();
  await editA("text of A, before the reload");
  cleanup();
  renderNotesPage();
  await waitFor(() =>
    expect((screen.getByLabelText("Note content") as HTMLTextAreaElement).value).toBe(
      "text of A, before the reload",
    ),
  );
  expect((screen.getByLabelText("Note title") as HTMLInputElement).value).toBe("A");
  expect(screen.getByText("Unsaved")).toBeTruthy();
  expect(shell.read(`${FOLDER}/A.md`)).toBe("text of A");
});
