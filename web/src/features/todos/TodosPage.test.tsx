import { configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { WorkspaceFocusProvider, useWorkspaceFocus } from "@/lib/focus";
import { FileSystemProvider } from "@/lib/storage";
import { TodoProvider, type TodoList } from "@/lib/todos";
import type { MemoryShell } from "@/testing/memoryShell";
import { endShellCase, startShellCase, stubResizeObserver } from "@/testing/pageStubs";
import { rememberWorkspace } from "@/testing/renderStorage";
import { TodosPage } from "./TodosPage";

vi.mock("@/components/layout/app-layout", async () => (await import("@/testing/pageStubs")).bareAppLayout);

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell;
let folder = "";
let folderCount = 0;

beforeEach(() => {
  shell = startShellCase();
  // A narrow window: the layout shows one pane at a time and needs no measured width.
  vi.stubGlobal("innerWidth", 500);
  stubResizeObserver();
  vi.stubGlobal("matchMedia", () => ({ matches: true, addEventListener() {}, removeEventListener() {} }));
});
afterEach(endShellCase);

function FocusProbe() {
  return <output data-testid="focus">{JSON.stringify(useWorkspaceFocus().target)}</output>;
}

async function openPage() {
  folder = `/home/user/Todo page ${++folderCount}`;
  rememberWorkspace(shell, folder);
  render(
    <MemoryRouter initialEntries={["/todos"]}>
      <WorkspaceFocusProvider>
        <FocusProbe />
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
  await waitFor(() => expect(shell.read(`${folder}/.plumea/todos.json`)).toBe("[]"));
}

const stored = (): TodoList[] => JSON.parse(shell.read(`${folder}/.plumea/todos.json`)!);
const type = (element: HTMLElement, value: string) => fireEvent.change(element, { target: { value } });
const dialog = () => screen.getByRole("dialog");

function addItem(content: string, time: string) {
  fireEvent.click(screen.getAllByRole("button", { name: /Add (First )?Item/ })[0]);
  type(within(dialog()).getByLabelText("Task"), content);
  type(within(dialog()).getByLabelText("Time (optional)"), time);
  fireEvent.click(within(dialog()).getByRole("button", { name: "Add Item" }));
}

const shownTimes = () =>
  screen.getAllByTestId("todo-item").map((row) => within(row).queryByText(/\d:\d\d/)?.textContent ?? "");

it("creates a list, orders its tasks by time, formats them, and keeps sub-tasks out of the sync", async () => {
  await openPage();
  expect(
    screen.getByText('No to-do lists yet. Click the "Add List" button to create one.'),
  ).toBeInTheDocument();

  fireEvent.click(screen.getByRole("button", { name: "Add List" }));
  const create = within(dialog()).getByRole("button", { name: "Create" });
  expect(create).toBeDisabled();
  type(within(dialog()).getByPlaceholderText("List title"), "Errands");
  fireEvent.click(create);
  expect(screen.getByText("No items in this list")).toBeInTheDocument();

  for (const [content, time] of [
    ["Post", "14:30"],
    ["Bank", "10:00"],
    ["Shop", "09:00"],
    ["Call", "08:15"],
  ])
    addItem(content, time);
  await waitFor(() => expect(stored()[0].items).toHaveLength(4));
  expect(shownTimes()).toEqual(["8:15 AM", "9:00 AM", "10:00 AM", "2:30 PM"]);

  // Clearing a time by editing leaves it empty and sorts the task last.
  fireEvent.click(screen.getByRole("button", { name: "Edit Bank" }));
  type(within(dialog()).getByLabelText("Time (optional)"), "");
  fireEvent.click(within(dialog()).getByRole("button", { name: "Save Changes" }));
  expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  expect(screen.getAllByTestId("todo-item").map((row) => row.textContent)).toEqual([
    expect.stringContaining("Call"),
    expect.stringContaining("Shop"),
    expect.stringContaining("Post"),
    expect.stringContaining("Bank"),
  ]);
  fireEvent.click(screen.getByRole("switch", { name: "12h" }));
  expect(shownTimes()).toEqual(["08:15", "09:00", "14:30", ""]);
  await waitFor(() =>
    expect(stored()[0].items.map((item) => item.time)).toEqual(["14:30", "", "09:00", "08:15"]),
  );

  // Sub-tasks: a blank text adds nothing; Enter adds one.
  const post = screen.getAllByTestId("todo-item")[2];
  fireEvent.click(within(post).getByRole("button", { name: "Add sub-item" }));
  const input = within(post).getByPlaceholderText("Add a sub-item...");
  type(input, "   ");
  fireEvent.keyDown(input, { key: "Enter" });
  type(input, "Buy stamps");
  fireEvent.keyDown(input, { key: "Enter" });
  expect(within(post).getByText("Buy stamps")).toBeInTheDocument();
  await waitFor(() =>
    expect(stored()[0].items[0].subItems).toEqual([
      expect.objectContaining({ content: "Buy stamps", checked: false, time: "" }),
    ]),
  );

  const lastSync = shell.calls.filter((call) => call.name === "sync_todo_reminders").at(-1)!;
  const synced = lastSync.args.items as { taskTitle: string; taskTime: string }[];
  expect(synced.map((item) => [item.taskTitle, item.taskTime])).toEqual([
    ["Post", "14:30"],
    ["Bank", "12:00"],
    ["Shop", "09:00"],
    ["Call", "08:15"],
  ]);
});

it("deletes an item and a list only on yes in the page's own dialog, then shows the get-started text", async () => {
  const user = userEvent.setup();
  const browserConfirm = vi.spyOn(window, "confirm");
  await openPage();
  await user.click(screen.getByRole("button", { name: "Add List" }));
  await user.type(within(dialog()).getByPlaceholderText("List title"), "Short-lived");
  await user.click(within(dialog()).getByRole("button", { name: "Create" }));
  addItem("Post", "14:30");
  await waitFor(() => expect(stored()[0].items).toHaveLength(1));

  // Each question: Cancel keeps, Escape keeps, Delete removes.
  const question = (text: string) => screen.getByRole("alertdialog", { name: text });
  await user.click(screen.getByRole("button", { name: "Delete Post" }));
  await user.click(within(question("Delete this item?")).getByRole("button", { name: "Cancel" }));
  await user.click(screen.getByRole("button", { name: "Delete Post" }));
  await user.keyboard("{Escape}");
  expect(screen.queryByRole("alertdialog")).not.toBeInTheDocument();
  expect(stored()[0].items).toHaveLength(1);
  await user.click(screen.getByRole("button", { name: "Delete Post" }));
  await user.click(within(question("Delete this item?")).getByRole("button", { name: "Delete" }));
  await waitFor(() => expect(stored()[0].items).toEqual([]));

  await user.click(screen.getByRole("button", { name: "Lists" }));
  await user.click(screen.getByRole("button", { name: "Delete Short-lived" }));
  await user.click(
    within(question("Are you sure you want to delete this list?")).getByRole("button", { name: "Cancel" }),
  );
  expect(screen.getByText("Short-lived")).toBeInTheDocument();
  await user.click(screen.getByRole("button", { name: "Delete Short-lived" }));
  await user.click(
    within(question("Are you sure you want to delete this list?")).getByRole("button", { name: "Delete" }),
  );
  await waitFor(() => expect(stored()).toEqual([]));
  expect(browserConfirm).not.toHaveBeenCalled();
  await user.click(screen.getByRole("button", { name: "Tasks" }));
  expect(
    screen.getByText("Get started by creating a to-do list or selecting an existing one from the sidebar."),
  ).toBeInTheDocument();
  // With no list chosen, the page still tells the assistant it is the to-do page.
  expect(JSON.parse(screen.getByTestId("focus").textContent!)).toEqual({ kind: "todo-list", listId: null });
});

it("puts the cursor in the new sub-item's field when a closed task's Add sub-item is chosen", async () => {
  const user = userEvent.setup();
  await openPage();
  await user.click(screen.getByRole("button", { name: "Add List" }));
  await user.type(within(dialog()).getByPlaceholderText("List title"), "Errands");
  await user.click(within(dialog()).getByRole("button", { name: "Create" }));
  addItem("Post", "14:30");
  const row = await screen.findByTestId("todo-item");
  await user.click(within(row).getByRole("button", { name: "Add sub-item" }));
  expect(within(row).getByPlaceholderText("Add a sub-item...")).toHaveFocus();
  await user.keyboard("Buy stamps{Enter}");
  await waitFor(() =>
    expect(stored()[0].items[0].subItems).toEqual([expect.objectContaining({ content: "Buy stamps" })]),
  );
});

/** The names Tab reaches from the top of the page until it leaves the page again. */
async function tabWalk(user: ReturnType<typeof userEvent.setup>): Promise<string[]> {
  (document.activeElement as HTMLElement | null)?.blur();
  const names: string[] = [];
  for (let step = 0; step < 40; step++) {
    await user.tab();
    const element = document.activeElement;
    if (!element || element === document.body) break;
    const labelled = element.id ? document.querySelector(`label[for="${element.id}"]`)?.textContent : null;
    names.push(element.getAttribute("aria-label") ?? labelled ?? element.textContent ?? "");
    if (names.length > 1 && names[0] === names.at(-1)) break;
  }
  return names;
}

const focusedName = () =>
  document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent;

async function seedTwoLists(user: ReturnType<typeof userEvent.setup>) {
  await openPage();
  for (const title of ["Errands", "Home"]) {
    await user.click(screen.getByRole("button", { name: "Add List" }));
    await user.type(within(dialog()).getByPlaceholderText("List title"), title);
    await user.click(within(dialog()).getByRole("button", { name: "Create" }));
    if (title === "Errands") {
      addItem("Post", "14:30");
      addItem("Bank", "10:00");
      const post = screen.getAllByTestId("todo-item")[1];
      await user.click(within(post).getByRole("button", { name: "Add sub-item" }));
      await user.keyboard("Buy stamps{Enter}Seal{Enter}");
      await user.click(within(post).getByRole("button", { name: "Collapse subtasks" }));
    }
    await user.click(screen.getByRole("button", { name: "Lists" }));
  }
  await waitFor(() => expect(stored()[0].items[0].subItems).toHaveLength(2));
  await user.click(screen.getByRole("button", { name: /^Errands/ }));
}

it("makes the lists one tab stop and the tasks another, with arrows, row menus and Space inside", async () => {
  const user = userEvent.setup();
  await seedTwoLists(user);
  Object.assign(Element.prototype, { scrollIntoView: () => undefined });

  // Shown alone, the tasks still carry the page's title.
  expect(screen.getAllByRole("heading", { level: 1, name: "To-Do Lists" })).toHaveLength(1);

  // The tasks: the switch, Add Item, then one stop for every task.
  expect(await tabWalk(user)).toEqual(["Lists", "Tasks", "12h", "Add Item", "Bank"]);
  await user.tab({ shift: true });
  expect(focusedName()).toBe("Bank");
  const keys: [string, string, boolean][] = [
    // keys, focused after, Post's sub-tasks shown
    ["{ArrowDown}", "Post", false],
    ["{ArrowDown}", "Post", false],
    ["{ArrowRight}", "Post", true],
    ["{ArrowRight}", "Buy stamps", true],
    ["{End}", "Seal", true],
    ["{ArrowLeft}", "Post", true],
    ["{ArrowLeft}", "Post", false],
    ["{Home}", "Bank", false],
    ["{ArrowRight}", "Bank", false],
    ["{End}", "Post", false],
  ];
  for (const [key, focused, open] of keys) {
    await user.keyboard(key);
    expect([key, focusedName()]).toEqual([key, focused]);
    expect(screen.queryByRole("checkbox", { name: "Seal" }) !== null).toBe(open);
  }

  // Space ticks the focused task and writes it.
  await user.keyboard(" ");
  await waitFor(() => expect(stored()[0].items.find((item) => item.content === "Post")?.checked).toBe(true));
  expect(focusedName()).toBe("Post");

  // Shift+F10 opens the row's menu; Escape brings the focus back to the row.
  await user.keyboard("{Shift>}{F10}{/Shift}");
  const menu = await screen.findByRole("menu");
  expect(
    within(menu)
      .getAllByRole("menuitem")
      .map((entry) => entry.textContent),
  ).toEqual(["Edit", "Enable reminder", "Expand subtasks", "Add sub-item", "Delete"]);
  await user.keyboard("{Escape}");
  await waitFor(() => expect(screen.queryByRole("menu")).not.toBeInTheDocument());
  expect(focusedName()).toBe("Post");

  // A sub-task's menu removes it and leaves the focus on the next one.
  await user.keyboard("{ArrowRight}{ArrowRight}");
  expect(focusedName()).toBe("Buy stamps");
  await user.keyboard("{ContextMenu}");
  await user.click(await screen.findByRole("menuitem", { name: "Delete subtask" }));
  await waitFor(() => expect(stored()[0].items[0].subItems?.map((sub) => sub.content)).toEqual(["Seal"]));
  await waitFor(() => expect(focusedName()).toBe("Seal"));

  // The lists: Add List, then one stop for all lists.
  await user.click(screen.getByRole("button", { name: "Lists" }));
  expect(screen.getAllByRole("heading", { level: 1, name: "To-Do Lists" })).toHaveLength(1);
  expect(await tabWalk(user)).toEqual(["Lists", "Tasks", "Add List", expect.stringMatching(/^Errands/)]);
  await user.tab({ shift: true });
  await user.keyboard("{ArrowDown}");
  expect(focusedName()).toMatch(/^Home/);
  await user.keyboard("{Shift>}{F10}{/Shift}");
  expect(
    within(await screen.findByRole("menu"))
      .getAllByRole("menuitem")
      .map((entry) => entry.textContent),
  ).toEqual(["Edit", "Delete"]);
  await user.keyboard("{Escape}");
  await waitFor(() => expect(focusedName()).toMatch(/^Home/));
  await user.keyboard("{Enter}");
  expect(screen.getByRole("heading", { name: "Home" })).toBeInTheDocument();
});

it("closes only the month on Escape in the list dialog's date picker, then the dialog", async () => {
  const user = userEvent.setup();
  await openPage();
  await user.click(screen.getByRole("button", { name: "Add List" }));
  const dateButton = within(dialog()).getByLabelText("Date");
  await user.click(dateButton);
  expect(within(dialog()).getByRole("grid")).toBeInTheDocument();
  await user.keyboard("{Escape}");
  expect(screen.getByRole("dialog")).toBeInTheDocument();
  expect(within(dialog()).queryByRole("grid")).not.toBeInTheDocument();
  expect(dateButton).toHaveFocus();
  await user.keyboard("{Escape}");
  await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
  // Opened again, the month starts closed.
  await user.click(screen.getByRole("button", { name: "Add List" }));
  expect(within(dialog()).queryByRole("grid")).not.toBeInTheDocument();
});

it("reads a typed time as a person means it, and holds an unreadable one back with a message", async () => {
  const user = userEvent.setup();
  await openPage();
  fireEvent.click(screen.getByRole("button", { name: "Add List" }));
  type(within(dialog()).getByPlaceholderText("List title"), "Errands");
  fireEvent.click(within(dialog()).getByRole("button", { name: "Create" }));

  const typeItem = async (content: string, time: string) => {
    await user.click(screen.getAllByRole("button", { name: /Add (First )?Item/ })[0]);
    await user.type(within(dialog()).getByLabelText("Task"), content);
    const field = within(dialog()).getByLabelText("Time (optional)");
    await user.clear(field);
    if (time) await user.type(field, time);
  };
  const submit = () => user.click(within(dialog()).getByRole("button", { name: "Add Item" }));

  for (const [content, time] of [
    ["Post", "1346"],
    ["Bank", "930"],
    ["Shop", "2:30 pm"],
    ["Cleared", ""],
    ["Half cleared", ":00"],
  ]) {
    await typeItem(content, time);
    await submit();
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  }
  await waitFor(() =>
    expect(stored()[0].items.map((item) => [item.content, item.time])).toEqual([
      ["Post", "13:46"],
      ["Bank", "09:30"],
      ["Shop", "14:30"],
      ["Cleared", "12:00"],
      ["Half cleared", "12:00"],
    ]),
  );

  await typeItem("Late", "93");
  await submit();
  const field = within(dialog()).getByLabelText("Time (optional)");
  expect(within(dialog()).getByRole("alert")).toHaveTextContent(
    '"93" is not a time Plumea can read. Type it as HH:MM, such as 13:46.',
  );
  expect(field).toHaveAttribute("aria-invalid", "true");
  expect(field).toHaveFocus();
  await user.clear(field);
  await user.type(field, "0930{Enter}");
  expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  await waitFor(() => expect(stored()[0].items.at(-1)).toMatchObject({ content: "Late", time: "09:30" }));
  expect(stored()[0].items).toHaveLength(6);
});
