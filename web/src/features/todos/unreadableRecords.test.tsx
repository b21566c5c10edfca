import { configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { WorkspaceFocusProvider } from "@/lib/focus";
import { FileSystemProvider } from "@/lib/storage";
import { TodoProvider } from "@/lib/todos";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase, stubResizeObserver } from "@/testing/pageStubs";
import { rememberWorkspace } from "@/testing/renderStorage";
import { TodosPage } from "./TodosPage";

vi.mock("@/components/layout/app-layout", async () => (await import("@/testing/pageStubs")).bareAppLayout);

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
let folderCount = 0;

beforeEach(() => {
  shell = startShellCase();
  vi.stubGlobal("innerWidth", 500);
  stubResizeObserver();
  vi.stubGlobal("matchMedia", () => ({ matches: true, addEventListener() {}, removeEventListener() {} }));
});
afterEach(endShellCase);

// The file another program left behind: one list whose second item is null.
const GROCERIES =
  '[{"id":"l1","title":"Groceries","date":"2026-01-05","time":"12:00","items":[{"id":"a","content":"Milk","checked":false,"time":"09:00"},null]}]';
const WORK = {
  id: "l2",
  title: "Work",
  date: "2026-01-06",
  time: "12:00",
  items: [{ id: "r", content: "Call Ann", checked: false, time: "10:00", reminderEnabled: true }],
};

function openPage(todos: string): string {
  const folder = `/home/user/Unreadable todos ${++folderCount}`;
  rememberWorkspace(shell, folder, { ".plumea/todos.json": todos });
  render(
    <MemoryRouter initialEntries={["/todos"]}>
      <WorkspaceFocusProvider>
        <TooltipProvider>
          <FileSystemProvider>
            <TodoProvider>
              <TodosPage />
            </TodoProvider>
          </FileSystemProvider>
        </TooltipProvider>
      </WorkspaceFocusProvider>
    </MemoryRouter>,
  );
  return folder;
}

const synced = () =>
  shell.calls
    .filter((call) => call.name === "sync_todo_reminders")
    .map((call) => (call.args.items as { taskId: string }[]).map((item) => item.taskId));

it("shows a list with a null item, names it once, and syncs the other list's reminder", async () => {
  const folder = openPage(`[${GROCERIES.slice(1, -1)},${JSON.stringify(WORK)}]`);
  // The notice sits above the lists (a narrow window shows one pane at a time).
  expect(await screen.findAllByText("1 to-do item could not be read.")).toHaveLength(1);
  fireEvent.click(await screen.findByText("Groceries"));
  expect(await screen.findByText("Milk")).toBeInTheDocument();
  await waitFor(() => expect(synced().at(-1)).toEqual(["a", "r"]));

  // A change to that very list writes it again: the null item stays in it, where it was.
  fireEvent.click(within(screen.getByTestId("todo-item")).getByRole("checkbox"));
  await waitFor(() =>
    expect(JSON.parse(shell.read(`${folder}/.plumea/todos.json`)!)).toEqual([
      {
        ...JSON.parse(GROCERIES)[0],
        items: [{ id: "a", content: "Milk", checked: true, time: "09:00" }, null],
      },
      WORK,
    ]),
  );
  expect(synced().at(-1)).toEqual(["a", "r"]);
});

it("leaves the issue's file exactly as it is while nothing changes", async () => {
  const folder = openPage(GROCERIES);
  expect(await screen.findByText("1 to-do item could not be read.")).toBeInTheDocument();
  fireEvent.click(await screen.findByText("Groceries"));
  expect(await screen.findByText("Milk")).toBeInTheDocument();
  await waitFor(() => expect(synced().at(-1)).toEqual(["a"]));
  expect(shell.read(`${folder}/.plumea/todos.json`)).toBe(GROCERIES);
});
