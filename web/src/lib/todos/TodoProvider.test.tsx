import { act, configure, render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FileSystemProvider, useFileSystem, type FileSystemContextValue } from "@/lib/storage";
import { installMemoryShell, removeShell, type MemoryShell } from "@/testing/memoryShell";
import { muteConsole } from "@/testing/pageStubs";
import { MIRROR_KEY, type TodoList } from "./model";
import { TodoProvider, useTodo, type TodoContextValue } from "./TodoProvider";

configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 30_000 });

let shell: MemoryShell | null = null;
let folderCount = 0;

beforeEach(() => {
  localStorage.clear();
  muteConsole();
});
afterEach(() => {
  removeShell();
  shell = null;
  vi.restoreAllMocks();
});

interface View {
  readonly todo: TodoContextValue;
  readonly fs: FileSystemContextValue;
  unmount(): void;
}

function renderTodos(): View {
  const latest: { todo?: TodoContextValue; fs?: FileSystemContextValue } = {};
  function Probe() {
    latest.fs = useFileSystem();
    latest.todo = useTodo();
    return null;
  }
  const { unmount } = render(
    <FileSystemProvider>
      <TodoProvider>
        <Probe />
      </TodoProvider>
    </FileSystemProvider>,
  );
  return {
    get todo() {
      return latest.todo!;
    },
    get fs() {
      return latest.fs!;
    },
    unmount,
  };
}

/** A fresh approved folder per test, so late writes of an earlier test cannot land in it. */
function newFolder(files: Record<string, string> = {}): string {
  const folder = `/home/user/Tasks ${++folderCount}`;
  shell!.mkdirs(folder);
  for (const [path, text] of Object.entries(files)) shell!.writeOutside(`${folder}/${path}`, text);
  return folder;
}

async function openDesktop(files: Record<string, string> = {}): Promise<{ view: View; folder: string }> {
  shell = installMemoryShell();
  const folder = newFolder(files);
  localStorage.setItem("plumea-workspace-path", folder);
  const view = renderTodos();
  await waitFor(() => expect(view.fs.rootHandle?.name).toBe(folder.split("/").pop()));
  return { view, folder };
}

const syncCalls = () => shell!.calls.filter((call) => call.name === "sync_todo_reminders");
const lastSyncedIds = () => (syncCalls().at(-1)?.args.items as { taskId: string }[]).map((item) => item.taskId);
const storedLists = (folder: string): TodoList[] => JSON.parse(shell!.read(`${folder}/.plumea/todos.json`) ?? "null");

describe("to-do lists another device changes", () => {
  it("shows the lists another device added when the window comes back, and sends their reminders", async () => {
    const mine = { id: "l1", title: "Mine", date: "2026-12-17", items: [] };
    const { view, folder } = await openDesktop({ ".plumea/todos.json": JSON.stringify([mine]) });
    await waitFor(() => expect(view.todo.todoLists.map((list) => list.id)).toEqual(["l1"]));
    await waitFor(() => expect(syncCalls().length).toBeGreaterThan(0));
    const theirs = {
      id: "l2",
      title: "From the laptop",
      date: "2026-12-18",
      items: [
        { id: "t9", content: "Call", checked: false, time: "09:00", reminderEnabled: true, subItems: [] },
      ],
    };
    shell!.writeOutside(`${folder}/.plumea/todos.json`, JSON.stringify([mine, theirs]));
    act(() => void window.dispatchEvent(new Event("focus")));
    await waitFor(() => expect(view.todo.todoLists.map((list) => list.id)).toEqual(["l1", "l2"]));
    await waitFor(() => expect(lastSyncedIds()).toEqual(["t9"]));
    expect(storedLists(folder).map((list) => list.id)).toEqual(["l1", "l2"]);
  });
});

describe("to-do lists on the desktop", () => {
  it("saves every change to the folder's file and the mirror and sends the whole set to the reminders", async () => {
    const { view, folder } = await openDesktop();
    await waitFor(() => expect(syncCalls().length).toBeGreaterThan(0));
    expect(syncCalls().at(-1)!.args).toEqual({ items: [] });

    let listId = "";
    act(() => {
      listId = view.todo.addTodoList({ title: "Errands", date: "2026-01-05" }).id;
    });
    let itemId = "";
    act(() => {
      itemId = view.todo.addTodoItem(listId, { content: "Post", time: "", reminderEnabled: true }).id;
      view.todo.addTodoItem(listId, { content: "Bank", time: "09:15" });
    });
    act(() => view.todo.updateTodoItem(listId, itemId, { subItems: [{ id: "s", content: "stamp", checked: false, time: "" }] }));

    await waitFor(() => expect(storedLists(folder)[0]?.items).toHaveLength(2));
    const [list] = storedLists(folder);
    expect(list).toMatchObject({ id: listId, title: "Errands", date: "2026-01-05", time: "12:00" });
    expect(list.items[0]).toMatchObject({ content: "Post", time: "12:00", reminderEnabled: true, checked: false });
    expect(JSON.parse(localStorage.getItem(MIRROR_KEY)!)).toEqual(view.todo.todoLists);
    // Sub-tasks never reach the reminder engine.
    expect(lastSyncedIds()).toEqual([itemId, list.items[1].id]);

    act(() => view.todo.toggleItemReminder(listId, itemId));
    expect(view.todo.todoLists[0].items[0].reminderEnabled).toBe(false);
    act(() => view.todo.deleteTodoList(listId));
    await waitFor(() => expect(storedLists(folder)).toEqual([]));
    expect(syncCalls().at(-1)!.args).toEqual({ items: [] });
  });

  it("keeps unknown keys of stored records through a save", async () => {
    const stored = [{ id: "l", title: "Kept", date: "2026-02-01", time: "08:00", items: [], colour: "teal" }];
    const { view, folder } = await openDesktop({ ".plumea/todos.json": JSON.stringify(stored) });
    await waitFor(() => expect(view.todo.todoLists).toEqual(stored));
    act(() => view.todo.updateTodoList("l", { title: "Renamed" }));
    await waitFor(() => expect(storedLists(folder)[0].title).toBe("Renamed"));
    expect(storedLists(folder)[0].colour).toBe("teal");
  });

  it.each([
    ["not valid JSON", "{broken"],
    ["not a list of lists", '{"lists": []}'],
  ])("shows the mirrored lists and leaves a to-do file that is %s as it is", async (_name, text) => {
    const mirrored = [{ id: "m", title: "From the mirror", date: "2026-01-01", time: "12:00", items: [] }];
    localStorage.setItem(MIRROR_KEY, JSON.stringify(mirrored));
    const { view, folder } = await openDesktop({ ".plumea/todos.json": text });
    await waitFor(() => expect(view.todo.todoLists).toEqual(mirrored));
    act(() => {
      view.todo.addTodoList({ title: "New" });
    });
    await waitFor(() => expect(JSON.parse(localStorage.getItem(MIRROR_KEY)!)).toHaveLength(2));
    expect(shell!.read(`${folder}/.plumea/todos.json`)).toBe(text);
    expect(console.error).toHaveBeenCalledWith("Falling back to local storage after todo FS load failure", expect.anything());
  });

  it("replaces the shown lists with the new folder's before writing or syncing anything there", async () => {
    const first = [{ id: "old", title: "Old", date: "2026-01-01", time: "12:00", items: [{ id: "old-task", content: "a", checked: false, time: "10:00", reminderEnabled: true }] }];
    const { view } = await openDesktop({ ".plumea/todos.json": JSON.stringify(first) });
    await waitFor(() => expect(view.todo.todoLists).toEqual(first));

    const second = [{ id: "new", title: "New", date: "2026-01-02", time: "12:00", items: [{ id: "new-task", content: "b", checked: false, time: "11:00" }] }];
    const next = newFolder({ ".plumea/todos.json": JSON.stringify(second) });
    const before = shell!.calls.length;
    shell!.dialogAnswers.push(next);
    await act(() => view.fs.selectDirectory());
    await waitFor(() => expect(view.todo.todoLists).toEqual(second));
    await waitFor(() => expect(lastSyncedIds()).toEqual(["new-task"]));

    const afterSwitch = shell!.calls.slice(before);
    const approvedAt = afterSwitch.findIndex((call) => call.name === "approve_workspace");
    for (const call of afterSwitch.slice(approvedAt)) {
      expect(JSON.stringify(call.args)).not.toContain("old-task");
    }
    expect(storedLists(next)).toEqual(second);
  });

  it("logs a failed sync and carries on", async () => {
    const { view, folder } = await openDesktop();
    shell!.failures.set("sync_todo_reminders", () => "No workspace folder has been chosen yet.");
    act(() => {
      view.todo.addTodoList({ title: "Still saved" });
    });
    await waitFor(() => expect(storedLists(folder)).toHaveLength(1));
    expect(console.error).toHaveBeenCalledWith(
      "Failed to sync todo reminders with desktop runtime",
      "No workspace folder has been chosen yet.",
    );
  });
});

describe("to-do lists in a browser without a folder", () => {
  it("keeps the lists in the mirror only, across a reload, and sends nothing", async () => {
    const view = renderTodos();
    await waitFor(() => expect(view.fs.status).not.toBe("uninitialized"));
    act(() => {
      const list = view.todo.addTodoList({ title: "Offline" });
      view.todo.addTodoItem(list.id, { content: "bell", reminderEnabled: true });
    });
    await waitFor(() => expect(JSON.parse(localStorage.getItem(MIRROR_KEY)!)).toHaveLength(1));
    view.unmount();

    const again = renderTodos();
    await waitFor(() => expect(again.todo.todoLists.map((list) => list.title)).toEqual(["Offline"]));
    expect(again.todo.todoLists[0].items[0].reminderEnabled).toBe(true);
  });
});

it("refuses to be used outside its provider", () => {
  function Bare() {
    useTodo();
    return null;
  }
  expect(() => render(<Bare />)).toThrow("useTodo must be used within a TodoProvider");
});
