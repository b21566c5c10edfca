import { configure, render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { PageRoot } from "@/app/routes";
import { ThemeProvider } from "@/lib/appearance";
import { TooltipProvider } from "@/components/ui/tooltip";
import type { AssistantPanelState } from "@/components/layout/use-assistant-panel";
import { AssistantPanel } from "@/features/assistant/AssistantPanel";
import { readConversations } from "@/features/assistant/conversations";
import { VisionBoardPage } from "@/features/boards/VisionBoardPage";
import { CalendarPage } from "@/features/calendar/CalendarPage";
import { NotesPage } from "@/features/notes/NotesPage";
import { TagsPage } from "@/features/notes/TagsPage";
import { TodosPage } from "@/features/todos/TodosPage";
import { EditorSettingsProvider } from "@/lib/editor-settings";
import {
  CONVERSATION_ENVELOPE,
  readRecords,
  TAG_LIST,
  TODO_LISTS,
  unreadableText,
  VISION_BOARDS,
  type RecordKind,
} from "@/lib/storage";
import { WORKSPACE_PATH_KEY } from "@/lib/storage/localStore";
import { itemsOf, TodoProvider, type TodoList } from "@/lib/todos";
import { DATA_FILE_KINDS, DATA_FILE_PATHS, fuzzCase, fuzzSeeds, type Json } from "./dataFileFuzz";
import type { MemoryShell } from "./memoryShell";
import { endShellCase, startShellCase, stubResizeObserver } from "./pageStubs";
import { StorageProviders } from "./renderStorage";

// Every page that reads a data file, drawn at once on files one of which a seeded mutation broke:
// nothing may crash, every well-shaped record must be on its page and in the reminder sync, and no
// record may be missing from the files once the pages have written them. The pure fuzzer of the
// data-file readers runs many more cases; this one proves the pages take what the readers give.

vi.mock("@/components/layout/app-layout", async () => (await import("@/testing/pageStubs")).bareAppLayout);
vi.mock("@/lib/ai", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/ai")>()),
  getOpenAiKeyStatus: async () => ({ saved: true, masked: "sk-••••abcd" }),
}));

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 60_000 });

const SEEDS = fuzzSeeds(Number(process.env.PLUMEA_FUZZ_PAGE_CASES ?? 30));
const PATHS = DATA_FILE_PATHS;
const TARGETS = DATA_FILE_KINDS;

// The calendar's entries are notes whose creation time comes from their front matter.
const CREATED = ["2026-01-05T09:00:00Z", "2026-13-45", "", "[1, [2]]", "{a: b}", "9".repeat(400), "null"];

let shell: MemoryShell;
let count = 0;

beforeEach(() => {
  shell = startShellCase();
  stubResizeObserver();
  // A narrow window: the layouts show one pane at a time and need no measured width.
  vi.stubGlobal("innerWidth", 500);
  vi.stubGlobal("matchMedia", () => ({ matches: true, addEventListener() {}, removeEventListener() {} }));
});
afterEach(endShellCase);

const panel: AssistantPanelState = {
  isOpen: true,
  width: 380,
  open() {},
  close() {},
  toggle() {},
  setWidth() {},
  focusRequest: 0,
};

function renderEveryPage() {
  const router = createMemoryRouter(
    [
      {
        element: <PageRoot />,
        children: [
          {
            path: "/tags",
            element: (
              <>
                <NotesPage />
                <TodosPage />
                <VisionBoardPage />
                <CalendarPage />
                <TagsPage />
                <AssistantPanel panel={panel} />
              </>
            ),
          },
        ],
      },
    ],
    { initialEntries: ["/tags"] },
  );
  render(
    <ThemeProvider>
      <TooltipProvider>
        <EditorSettingsProvider>
          <StorageProviders>
            <TodoProvider>
              <RouterProvider router={router} />
            </TodoProvider>
          </StorageProviders>
        </EditorSettingsProvider>
      </TooltipProvider>
    </ThemeProvider>,
  );
}

const lastSync = () =>
  (
    shell.calls.filter((call) => call.name === "sync_todo_reminders").at(-1)?.args.items as
      { taskId: string }[] | undefined
  )?.map((item) => item.taskId);

it.each(SEEDS)(
  "seed %i: every page draws the well-shaped records and the files keep the rest",
  async (seed) => {
    const { target, mutated, stored } = fuzzCase(seed);
    const folder = `/home/user/Fuzz ${++count}`;
    shell.mkdirs(folder);
    for (const kind of TARGETS) shell.writeOutside(`${folder}/${PATHS[kind]}`, JSON.stringify(stored[kind]));
    shell.writeOutside(`${folder}/Plan.md`, `---\ncreated: ${CREATED[seed % CREATED.length]}\n---\nThe plan`);
    shell.writeOutside(`${folder}/Projects/2026/Deep.md`, "Deep note");
    localStorage.setItem(WORKSPACE_PATH_KEY, folder);
    const context = `${target} after ${mutated.steps.join("; ")}`;

    renderEveryPage();
    // The assistant's panel is a modal sheet in a narrow window: the pages behind it are hidden from
    // the accessibility tree, so the queries reach for hidden elements too.
    await screen.findByRole("heading", { name: "To-Do Lists", hidden: true });

    // To-do lists and the reminder sync: every well-shaped list and item, nothing else.
    const lists = readRecords<TodoList[]>(TODO_LISTS, stored.todos).shown;
    const shownLists = lists ?? [];
    await waitFor(() => {
      const rows = screen.queryByRole("list", { name: "To-do lists", hidden: true });
      expect(rows ? rows.querySelectorAll(":scope > li").length : 0, `to-do lists, ${context}`).toBe(
        shownLists.length,
      );
    });
    await waitFor(() =>
      expect(lastSync(), context).toEqual(
        shownLists.flatMap((list) => itemsOf(list).map((item) => String(item.id))),
      ),
    );

    // Boards: each well-shaped one has its button, and the first shows its well-shaped items.
    const boards = readRecords<{ id: string; items?: unknown[] }[]>(VISION_BOARDS, stored.boards).shown;
    if (Array.isArray(stored.boards) && Array.isArray(stored.tags) && boards && boards.length > 0) {
      await waitFor(() => {
        const group = document.querySelector('[aria-label="Vision boards"]')!;
        expect(group.querySelectorAll("button").length, `boards, ${context}`).toBe(boards.length);
        expect(document.querySelectorAll("[data-board-item]").length, context).toBe(
          boards[0].items?.length ?? 0,
        );
      });
    }

    // Tags: each well-shaped tag has its row (while the boards file, loaded with them, is a list).
    const tags = readRecords<unknown[]>(TAG_LIST, stored.tags);
    if (tags.shown && tags.shown.length > 0 && Array.isArray(stored.boards))
      await waitFor(() =>
        expect(screen.getAllByRole("button", { name: /^Edit tag /, hidden: true }).length, context).toBe(
          tags.shown!.length,
        ),
      );

    // The assistant shows one of the well-shaped conversations, with all its readable messages.
    const conversations = readConversations(stored.conversations);
    const bubbles = screen.queryAllByLabelText(/^(Your message|Assistant reply)$/).length;
    const possible = [0, ...Object.values(conversations).map((conversation) => conversation.messages.length)];
    expect(possible, context).toContain(bubbles);

    // Each page names what it could not read, once.
    const bundleRead = Array.isArray(stored.boards) && Array.isArray(stored.tags);
    const shapes = [
      [TODO_LISTS, stored.todos, true],
      [VISION_BOARDS, stored.boards, bundleRead],
      [TAG_LIST, stored.tags, bundleRead],
      [CONVERSATION_ENVELOPE, stored.conversations, true],
    ] as const;
    for (const [shape, value, loaded] of shapes) {
      if (!loaded) continue;
      for (const [kind, n] of Object.entries(readRecords(shape, value).unreadable) as [RecordKind, number][])
        await waitFor(() => expect(document.body.textContent, context).toContain(unreadableText(kind, n)));
    }

    expect(screen.queryByText(/Unexpected Application Error/)).toBeNull();
    screen.getByRole("heading", { name: "Calendar", hidden: true });

    // Once the pages have settled, the files still hold every record they held.
    await new Promise((resolve) => setTimeout(resolve, 150));
    for (const kind of ["todos", "boards", "tags", "conversations"] as const) {
      const now = JSON.parse(shell.read(`${folder}/${PATHS[kind]}`) ?? "null");
      // An empty list, or a file that holds null (read as missing), holds no records: the defaults may go in.
      const empty =
        stored[kind] === null || (Array.isArray(stored[kind]) && (stored[kind] as Json[]).length === 0);
      if (kind === "conversations" || empty) continue;
      expect(now, `${kind} file, ${context}`).toEqual(stored[kind]);
    }
  },
);
