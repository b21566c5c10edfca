import { act, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Toaster } from "@/components/ui/toaster";
import { TooltipProvider } from "@/components/ui/tooltip";
import { getToasts, resetToastsForTests } from "@/components/ui/use-toast";
import { MemoryRouter } from "react-router";
import { WorkspaceFocusProvider, useWorkspaceFocus } from "@/lib/focus";
import { COLOR_FILTERS_KEY, type BoardItem, type VisionBoard } from "@/lib/boards";
import { removeShell, type MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase } from "@/testing/pageStubs";
import { rememberWorkspace, StorageProviders } from "@/testing/renderStorage";
import { IMAGE_FALLBACK_URL } from "./BoardItemCard";
import { VisionBoardPage } from "./VisionBoardPage";

vi.mock("@/components/layout/app-layout", async () => (await import("@/testing/pageStubs")).bareAppLayout);

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell | null;
let folder = "";
let folderCount = 0;

beforeEach(() => {
  shell = startShellCase();
  resetToastsForTests();
});
afterEach(endShellCase);

function FocusProbe() {
  const { target } = useWorkspaceFocus();
  return <output data-testid="focus">{JSON.stringify(target)}</output>;
}

function renderPage() {
  return render(
    <TooltipProvider>
      <StorageProviders>
        <MemoryRouter initialEntries={["/vision-board"]}>
          <WorkspaceFocusProvider>
            <FocusProbe />
            <VisionBoardPage />
          </WorkspaceFocusProvider>
        </MemoryRouter>
      </StorageProviders>
      <Toaster />
    </TooltipProvider>,
  );
}

/** Opens the page on a fresh approved folder holding `files`, once its boards have loaded. */
async function openBoardPage(files: Record<string, string> = {}) {
  folder = `/home/user/Boards ${++folderCount}`;
  rememberWorkspace(shell!, folder, { "note.md": "A note", ...files });
  const view = renderPage();
  await waitFor(() => expect(shell!.read(`${folder}/.plumea/vision-boards.json`)).not.toBeNull());
  return view;
}

const savedBoards = (): VisionBoard[] => JSON.parse(shell!.read(`${folder}/.plumea/vision-boards.json`)!);
const savedItems = (boardIndex = 0): BoardItem[] => savedBoards()[boardIndex].items;
const waitForItems = (check: (items: BoardItem[]) => void, boardIndex = 0) =>
  waitFor(() => check(savedItems(boardIndex)));
const cardOf = (id: string) => document.querySelector<HTMLElement>(`[data-board-item="${id}"]`)!;

async function addTextCard(text: string) {
  await userEvent.click(screen.getByRole("button", { name: "Add Text" }));
  await userEvent.type(await screen.findByPlaceholderText("Enter your text..."), text);
  await userEvent.click(screen.getByRole("button", { name: "Add" }));
}

describe("vision board page", () => {
  it("shows the built-in board of a fresh folder, and adds, edits and deletes a text card in the file", async () => {
    await openBoardPage();
    expect(screen.getByRole("button", { name: "My Vision Board", pressed: true })).toBeInTheDocument();
    expect(savedBoards()).toEqual([{ id: "1", name: "My Vision Board", items: [] }]);

    await userEvent.click(screen.getByRole("button", { name: "Add Text" }));
    const add = screen.getByRole("button", { name: "Add" });
    expect(add).toBeDisabled();
    await userEvent.type(screen.getByPlaceholderText("Enter your text..."), "  Run a marathon\nin spring");
    await userEvent.click(add);
    await waitForItems((items) =>
      expect(items).toEqual([
        {
          id: expect.any(String),
          type: "text",
          content: "  Run a marathon\nin spring",
          position: { x: 100, y: 100 },
          size: { width: 280, height: 180 },
          accentColor: "#ef4444",
        },
      ]),
    );
    const id = savedItems()[0].id;

    // An edit of only spaces is refused and keeps the old text.
    await userEvent.click(
      within(cardOf(id)).getByRole("button", { name: 'Edit note Text card "Run a marathon"' }),
    );
    const editor = within(cardOf(id)).getByRole("textbox");
    await userEvent.clear(editor);
    await userEvent.type(editor, "   ");
    await userEvent.click(
      within(cardOf(id)).getByRole("button", { name: 'Save note Text card "Run a marathon"' }),
    );
    expect(getToasts()[0]).toMatchObject({
      title: "Note cannot be empty",
      description: "Please enter some text before saving.",
      variant: "destructive",
    });
    expect(within(cardOf(id)).getByRole("textbox")).toBeInTheDocument();

    await userEvent.clear(editor);
    await userEvent.type(editor, "  Run a half marathon  ");
    await userEvent.click(
      within(cardOf(id)).getByRole("button", { name: 'Save note Text card "Run a marathon"' }),
    );
    await waitForItems((items) => expect(items[0].content).toBe("Run a half marathon"));

    await userEvent.click(
      within(cardOf(id)).getByRole("button", { name: 'Delete item Text card "Run a half marathon"' }),
    );
    await waitForItems((items) => expect(items).toEqual([]));
  });

  it("shows a board stored without items as empty, and adds to it", async () => {
    await openBoardPage({ ".plumea/vision-boards.json": JSON.stringify([{ id: "1", name: "Bare" }]) });
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Bare", pressed: true })).toBeInTheDocument(),
    );
    await addTextCard("First card");
    await waitForItems((items) => expect(items).toMatchObject([{ type: "text", content: "First card" }]));
  });

  it("shows the first stored board when the folder's boards have other ids than the built-in one", async () => {
    const boards = [
      {
        id: "b1",
        name: "Dreams",
        items: [{ id: "t1", type: "text", content: "Sail", position: { x: 100, y: 100 } }],
      },
      { id: "b2", name: "Travel", items: [] },
    ];
    await openBoardPage({ ".plumea/vision-boards.json": JSON.stringify(boards) });
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Dreams", pressed: true })).toBeInTheDocument(),
    );
    expect(await screen.findByText("Sail")).toBeInTheDocument();
    expect(screen.queryByText("Vision board not found")).toBeNull();
    await userEvent.setup().click(screen.getByRole("button", { name: "Travel" }));
    expect(screen.getByRole("button", { name: "Travel", pressed: true })).toBeInTheDocument();
  });

  it("keeps the grab point under the pointer on a scrolled board, and resizes within the limits", async () => {
    await openBoardPage();
    await addTextCard("Drag me");
    await waitForItems((items) => expect(items).toHaveLength(1));
    const id = savedItems()[0].id;
    // The board is scrolled 300 px to the right: its drawing area starts left of the view.
    const area = document.querySelector<HTMLElement>("[data-board-area]")!;
    vi.spyOn(area, "getBoundingClientRect").mockReturnValue(
      DOMRect.fromRect({ x: -300, y: 50, width: 2000, height: 900 }),
    );
    const board = document.querySelector<HTMLElement>("[data-board-scroll]")!;

    // The item's corner at (100, 100) in the area is at client (-200, 150); grab it 10, 20 inside.
    fireEvent.pointerDown(cardOf(id), { button: 0, clientX: -190, clientY: 170 });
    fireEvent.pointerMove(board, { clientX: 60, clientY: 400 });
    fireEvent.pointerMove(board, { clientX: 110, clientY: 420 });
    fireEvent.pointerUp(board);
    fireEvent.pointerMove(board, { clientX: 900, clientY: 900 });
    await waitForItems((items) => expect(items[0].position).toEqual({ x: 400, y: 350 }));

    const corner = cardOf(id).querySelector<HTMLElement>("[data-resize-handle]")!;
    fireEvent.pointerDown(corner, { button: 0, clientX: 500, clientY: 500 });
    fireEvent.pointerMove(board, { clientX: 100, clientY: 100 });
    await waitForItems((items) => expect(items[0].size).toEqual({ width: 120, height: 90 }));
    fireEvent.pointerMove(board, { clientX: 5000, clientY: 540 });
    fireEvent.pointerLeave(board);
    await waitForItems((items) => expect(items[0].size).toEqual({ width: 1400, height: 220 }));
    // Resizing never moved the card.
    expect(savedItems()[0].position).toEqual({ x: 400, y: 350 });
  });

  it("moves a card by arrow keys, resizes it from its handle within the limits, and saves each step", async () => {
    const user = userEvent.setup();
    await openBoardPage();
    await addTextCard("Keys");
    await waitForItems((items) => expect(items).toHaveLength(1));
    const id = savedItems()[0].id;
    const card = screen.getByRole("group", { name: 'Text card "Keys"' });
    expect(card).toBe(cardOf(id));
    expect(card).toHaveAttribute("aria-roledescription", "board item");
    card.focus();
    await user.keyboard("{ArrowRight}");
    await waitForItems((items) => expect(items[0].position).toEqual({ x: 110, y: 100 }));
    expect(document.querySelector("[data-board-announcement]")).toHaveTextContent(
      'Text card "Keys" moved to 110, 100',
    );
    await user.keyboard("{Shift>}{ArrowDown}{/Shift}{ArrowLeft}{ArrowUp}");
    await waitForItems((items) => expect(items[0].position).toEqual({ x: 100, y: 140 }));
    // A key on one of the card's buttons does not move it.
    within(card).getByRole("button", { name: 'Edit note Text card "Keys"' }).focus();
    await user.keyboard("{ArrowRight}");
    expect(savedItems()[0].position).toEqual({ x: 100, y: 140 });

    const handle = within(card).getByRole("button", { name: 'Resize Text card "Keys"' });
    handle.focus();
    await user.keyboard("{ArrowRight}{Shift>}{ArrowDown}{/Shift}");
    await waitForItems((items) => expect(items[0].size).toEqual({ width: 290, height: 230 }));
    expect(document.querySelector("[data-board-announcement]")).toHaveTextContent(
      'Text card "Keys" resized to 290 by 230',
    );
    for (let press = 0; press < 6; press++) await user.keyboard("{Shift>}{ArrowLeft}{ArrowUp}{/Shift}");
    await waitForItems((items) => expect(items[0].size).toEqual({ width: 120, height: 90 }));
    // Resizing never moved the card.
    expect(savedItems()[0].position).toEqual({ x: 100, y: 140 });
  });

  it("places the second card clear of the first card's buttons, and a deleted card hands the focus on", async () => {
    const user = userEvent.setup();
    await openBoardPage();
    await addTextCard("First");
    await addTextCard("Second");
    await waitForItems((items) =>
      expect(items.map((item) => item.position)).toEqual([
        { x: 100, y: 100 },
        { x: 124, y: 140 },
      ]),
    );
    within(screen.getByRole("group", { name: 'Text card "First"' }))
      .getByRole("button", { name: 'Delete item Text card "First"' })
      .focus();
    await user.keyboard("{Enter}");
    await waitForItems((items) => expect(items.map((item) => item.content)).toEqual(["Second"]));
    expect(screen.getByRole("group", { name: 'Text card "Second"' })).toHaveFocus();
    within(screen.getByRole("group", { name: 'Text card "Second"' }))
      .getByRole("button", { name: 'Delete item Text card "Second"' })
      .focus();
    await user.keyboard("{Enter}");
    await waitForItems((items) => expect(items).toEqual([]));
    expect(screen.getByRole("button", { name: "Filter" })).toHaveFocus();
  });

  it("creates named boards, ignores a blank name, and keeps each board's own colour filter", async () => {
    await openBoardPage();
    await addTextCard("Red by default");
    await userEvent.click(screen.getByRole("button", { name: "New Vision Board" }));
    await userEvent.type(screen.getByPlaceholderText("Vision Board Name"), "   ");
    await userEvent.click(screen.getByRole("button", { name: "Create" }));
    expect(screen.getByRole("dialog", { name: "Create New Vision Board" })).toBeInTheDocument();
    await userEvent.clear(screen.getByPlaceholderText("Vision Board Name"));
    await userEvent.type(screen.getByPlaceholderText("Vision Board Name"), " Travel ");
    await userEvent.click(screen.getByRole("button", { name: "Create" }));
    expect(await screen.findByRole("button", { name: "Travel", pressed: true })).toBeInTheDocument();
    const travelId = () => savedBoards()[1]?.id;
    await waitFor(() =>
      expect(JSON.parse(screen.getByTestId("focus").textContent!)).toEqual({
        kind: "vision-board",
        boardId: travelId(),
      }),
    );
    await waitFor(() => expect(savedBoards().map((b) => b.name)).toEqual(["My Vision Board", " Travel "]));

    // The first board filters to blue: its red card is hidden, and the filter is remembered for it alone.
    await userEvent.click(screen.getByRole("button", { name: "My Vision Board" }));
    expect(screen.getByText("Red by default")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Reset" })).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Filter" }));
    await userEvent.click(screen.getByRole("button", { name: "Filter by color #3b82f6" }));
    await userEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(screen.queryByText("Red by default")).not.toBeInTheDocument();
    const newId = savedBoards()[1].id;
    expect(JSON.parse(localStorage.getItem(COLOR_FILTERS_KEY)!)).toEqual({ "1": ["#3b82f6"], [newId]: [] });

    await userEvent.click(screen.getByRole("button", { name: "Travel" }));
    expect(screen.getByRole("button", { name: "Reset" })).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "My Vision Board" }));
    expect(screen.getByRole("button", { name: "Reset" })).toBeEnabled();
    await userEvent.click(screen.getByRole("button", { name: "Reset" }));
    expect(screen.getByText("Red by default")).toBeInTheDocument();
  });

  it("sets an item's colour from the picker and marks the chosen swatch", async () => {
    await openBoardPage();
    await addTextCard("Colour me");
    await waitForItems((items) => expect(items).toHaveLength(1));
    const id = savedItems()[0].id;
    await userEvent.click(
      within(cardOf(id)).getByRole("button", { name: 'Set item color for Text card "Colour me"' }),
    );
    expect(
      screen.getByRole("button", { name: "Set item color to #ef4444", pressed: true }),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Set item color to #9b87f5" }));
    expect(
      screen.getByRole("button", { name: "Set item color to #9b87f5", pressed: true }),
    ).toBeInTheDocument();
    await waitForItems((items) => expect(items[0].accentColor).toBe("#9b87f5"));
  });

  it("stores a chosen picture inline, copies it into media with a toast, and shows a substitute for a broken address", async () => {
    await openBoardPage();
    await userEvent.click(screen.getByRole("button", { name: "Add Image" }));
    const file = new File([new Uint8Array([137, 80, 78, 71])], "My Photo!.png", { type: "image/png" });
    await userEvent.upload(screen.getByLabelText("Choose local image file"), file);
    await waitFor(() =>
      expect(screen.getByPlaceholderText("Enter image URL...")).toHaveValue("data:image/png;base64,iVBORw=="),
    );
    await userEvent.click(screen.getByRole("button", { name: "Add" }));
    await waitForItems((items) =>
      expect(items).toEqual([
        expect.objectContaining({
          type: "image",
          content: "data:image/png;base64,iVBORw==",
          position: { x: 200, y: 100 },
          size: { width: 250, height: 150 },
          accentColor: "#ef4444",
        }),
      ]),
    );
    await waitFor(() => expect(getToasts()[0]?.title).toBe("Image saved to folder"));
    const stored = getToasts()[0].description!.replace(/^Stored at /, "");
    expect(stored).toMatch(/^\.plumea\/media\/my-photo-\d+\.png$/);
    expect(shell!.tree(`${folder}/.plumea/media`)).toEqual([stored.replace(".plumea/media/", "")]);

    await userEvent.click(screen.getByRole("button", { name: "Add Image" }));
    await userEvent.click(screen.getByRole("button", { name: "Add" }));
    expect(screen.getByRole("dialog", { name: "Add Image" })).toBeInTheDocument();
    await userEvent.type(
      screen.getByPlaceholderText("Enter image URL..."),
      "https://example.invalid/gone.png",
    );
    await userEvent.click(screen.getByRole("button", { name: "Add" }));
    await waitForItems((items) => expect(items).toHaveLength(2));
    const broken = cardOf(savedItems()[1].id).querySelector("img")!;
    act(() => {
      fireEvent.error(broken);
    });
    expect(broken).toHaveAttribute("src", IMAGE_FALLBACK_URL);
    expect(savedItems()[1].content).toBe("https://example.invalid/gone.png");
  });

  it("previews a broken address with the page's substitute and a line, and offers a styled file button", async () => {
    await openBoardPage();
    await userEvent.click(screen.getByRole("button", { name: "Add Image" }));
    const dialog = screen.getByRole("dialog", { name: "Add Image" });
    const address = within(dialog).getByRole("textbox", { name: "Image URL" });
    await userEvent.clear(address);
    await userEvent.type(address, "https://example.invalid/gone.png");
    const preview = () => dialog.querySelector("img")!;
    expect(preview()).toHaveAttribute("src", "https://example.invalid/gone.png");
    act(() => {
      fireEvent.error(preview());
    });
    expect(preview()).toHaveAttribute("src", IMAGE_FALLBACK_URL);
    expect(within(dialog).getByText("This address does not show a picture.")).toBeInTheDocument();
    // A changed address gets its own chance.
    await userEvent.type(address, "x");
    expect(preview()).toHaveAttribute("src", "https://example.invalid/gone.pngx");
    expect(within(dialog).queryByText("This address does not show a picture.")).not.toBeInTheDocument();

    // Last, as a chosen file is read in the background and then fills the address field.
    // The engine's file field is hidden; the kit's button stands in for it and names the file.
    const field = within(dialog).getByLabelText("Choose local image file");
    expect(field).toHaveClass("sr-only");
    expect(field).toHaveAttribute("tabindex", "-1");
    const chooser = within(dialog).getByRole("button", { name: "Choose local image file" });
    const picked = vi.fn();
    field.addEventListener("click", picked);
    await userEvent.click(chooser);
    expect(picked).toHaveBeenCalledTimes(1);
    expect(within(dialog).getByText("No file chosen")).toBeInTheDocument();
    await userEvent.upload(field, new File(["x"], "holiday.png", { type: "image/png" }));
    expect(within(dialog).getByText("holiday.png")).toBeInTheDocument();
  });

  it("adds a chosen picture without a media copy while no folder is ready", async () => {
    removeShell();
    shell = null;
    renderPage();
    await userEvent.click(await screen.findByRole("button", { name: "Add Image" }));
    const file = new File([new Uint8Array([1, 2, 3])], "pic.png", { type: "image/png" });
    await userEvent.upload(screen.getByLabelText("Choose local image file"), file);
    await waitFor(() => expect(screen.getByPlaceholderText("Enter image URL...")).not.toHaveValue(""));
    await userEvent.click(screen.getByRole("button", { name: "Add" }));
    expect(document.querySelectorAll("[data-board-item] img")).toHaveLength(1);
    expect(getToasts()).toEqual([]);
  });
});

describe("board items that are not of their shape", () => {
  const good = { id: "g", type: "text", content: "Run a marathon", position: { x: 10, y: 10 } };
  const noContent = { id: "n", type: "text", position: { x: 5, y: 5 } };

  it("shows the board with its good items, names the others once and keeps them in place", async () => {
    const boards = [{ id: "1", name: "Goals", items: [null, noContent, good] }];
    await openBoardPage({ ".plumea/vision-boards.json": JSON.stringify(boards) });
    expect(await screen.findByText("Run a marathon")).toBeInTheDocument();
    expect(screen.getAllByText("2 board items could not be read.")).toHaveLength(1);

    await addTextCard("Read more");
    await waitForItems((items) =>
      expect(items).toEqual([null, noContent, good, expect.objectContaining({ content: "Read more" })]),
    );
  });
});
