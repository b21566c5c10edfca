import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { v4 as uuidv4 } from "uuid";
import { useFileSystem, type StorageRoot } from "@/lib/storage";
import { readMirror, writeMirror } from "./mirror";
import { DEFAULT_TIME, readStoredLists, todayLocal, type TodoItem, type TodoList } from "./model";
import { syncTodoReminders } from "./sync";

export interface NewTodoList {
  title?: string;
  date?: string;
  time?: string;
  items?: TodoItem[];
}

export interface NewTodoItem {
  content?: string;
  checked?: boolean;
  time?: string;
  reminderEnabled?: boolean;
  subItems?: TodoItem[];
}

export interface TodoContextValue {
  todoLists: TodoList[];
  addTodoList(input?: NewTodoList): TodoList;
  updateTodoList(id: string, patch: Partial<TodoList>): void;
  deleteTodoList(id: string): void;
  addTodoItem(listId: string, input?: NewTodoItem): TodoItem;
  updateTodoItem(listId: string, itemId: string, patch: Partial<TodoItem>): void;
  deleteTodoItem(listId: string, itemId: string): void;
  toggleItemReminder(listId: string, itemId: string, value?: boolean): void;
  /**
   * Writes the lists to the storage root's file now (Save All). Refused, with the file left as it is,
   * while the shown lists are not that file's: before its load ends, or when it holds something else.
   */
  saveTodoLists(): Promise<void>;
}

const TodoContext = createContext<TodoContextValue | null>(null);

export function useTodo(): TodoContextValue {
  const value = useContext(TodoContext);
  if (!value) throw new Error("useTodo must be used within a TodoProvider");
  return value;
}

function mapItems(lists: TodoList[], listId: string, change: (items: TodoItem[]) => TodoItem[]): TodoList[] {
  return lists.map((list) =>
    list.id === listId ? { ...list, items: change(Array.isArray(list.items) ? list.items : []) } : list,
  );
}

/**
 * The page-wide to-do lists: loaded from the storage root's file (or the local mirror when there is
 * no usable root), saved after every change, and handed to the desktop's reminder engine each time.
 */
export function TodoProvider({ children }: { children: ReactNode }) {
  const fs = useFileSystem();
  const fsRef = useRef(fs);
  useEffect(() => {
    fsRef.current = fs;
  });
  const { status, rootHandle } = fs;
  const [todoLists, setTodoLists] = useState<TodoList[]>([]);
  const [loaded, setLoaded] = useState(false);
  // The load the shown lists belong to; saving waits until the newest load has finished.
  const loadGeneration = useRef(0);
  const loadedGeneration = useRef(-1);
  // A file that holds something other than lists is left as it is rather than saved over.
  const fileUnusable = useRef(false);
  // The storage root whose file the shown lists were loaded from, when they were.
  const [listsRoot, setListsRoot] = useState<StorageRoot | null>(null);
  const listsRef = useRef(todoLists);
  useEffect(() => {
    listsRef.current = todoLists;
  });

  useEffect(() => {
    if (status === "uninitialized") return;
    // Until this load ends, nothing is saved or synced (see the generation check below).
    const generation = ++loadGeneration.current;
    void (async () => {
      let lists: TodoList[];
      let unusable = false;
      let fromFile = false;
      if (status === "ready") {
        try {
          const stored = await fsRef.current.loadTodos();
          const read = stored === null ? [] : readStoredLists(stored);
          if (read === null) {
            unusable = true;
            throw new Error("The to-do file does not hold a list of to-do lists.");
          }
          lists = read;
          fromFile = true;
        } catch (error) {
          console.error("Falling back to local storage after todo FS load failure", error);
          lists = readMirror();
        }
      } else {
        lists = readMirror();
      }
      if (generation !== loadGeneration.current) return;
      loadedGeneration.current = generation;
      fileUnusable.current = unusable;
      setTodoLists(lists);
      setListsRoot(fromFile ? rootHandle : null);
      setLoaded(true);
    })();
  }, [status, rootHandle]);

  // Lists loaded from the folder's file take in what another device changes there, as it is found;
  // the save that follows hands the reminder engine their reminders.
  useEffect(() => {
    if (!listsRoot || listsRoot !== rootHandle) return;
    return fsRef.current.sidecar.attachStore(listsRoot, "todos", {
      current: () => listsRef.current,
      adopt: (merge) => setTodoLists((current) => merge(current) as TodoList[]),
    });
  }, [listsRoot, rootHandle]);

  useEffect(() => {
    if (!loaded || loadedGeneration.current !== loadGeneration.current) return;
    // The mirror and the sync go out now, in change order; file writes keep their order in the
    // storage layer, where the latest lists win.
    writeMirror(todoLists);
    void syncTodoReminders(todoLists);
    const current = fsRef.current;
    if (current.status === "ready" && !fileUnusable.current) {
      current.saveTodos(todoLists).catch((error: unknown) => {
        console.error("Error saving todo lists to filesystem", error);
      });
    }
  }, [todoLists, loaded]);

  const addTodoList = useCallback((input: NewTodoList = {}): TodoList => {
    const list: TodoList = {
      id: uuidv4(),
      title: input.title || "New List",
      date: input.date || todayLocal(),
      time: input.time || DEFAULT_TIME,
      items: input.items ?? [],
    };
    setTodoLists((lists) => [...lists, list]);
    return list;
  }, []);

  const updateTodoList = useCallback((id: string, patch: Partial<TodoList>) => {
    setTodoLists((lists) => lists.map((list) => (list.id === id ? { ...list, ...patch } : list)));
  }, []);

  const deleteTodoList = useCallback((id: string) => {
    setTodoLists((lists) => lists.filter((list) => list.id !== id));
  }, []);

  const addTodoItem = useCallback((listId: string, input: NewTodoItem = {}): TodoItem => {
    const item: TodoItem = {
      id: uuidv4(),
      content: input.content ?? "",
      checked: input.checked ?? false,
      time: input.time || DEFAULT_TIME,
      reminderEnabled: input.reminderEnabled ?? false,
      subItems: input.subItems ?? [],
    };
    setTodoLists((lists) => mapItems(lists, listId, (items) => [...items, item]));
    return item;
  }, []);

  const updateTodoItem = useCallback((listId: string, itemId: string, patch: Partial<TodoItem>) => {
    setTodoLists((lists) =>
      mapItems(lists, listId, (items) => items.map((item) => (item.id === itemId ? { ...item, ...patch } : item))),
    );
  }, []);

  const deleteTodoItem = useCallback((listId: string, itemId: string) => {
    setTodoLists((lists) => mapItems(lists, listId, (items) => items.filter((item) => item.id !== itemId)));
  }, []);

  const saveTodoLists = useCallback(async () => {
    if (loadedGeneration.current !== loadGeneration.current)
      throw new Error("The to-do lists of this folder are still loading.");
    if (fileUnusable.current)
      throw new Error("The to-do file does not hold a list of to-do lists, so it was left as it is.");
    await fsRef.current.saveTodos(todoLists);
  }, [todoLists]);

  const toggleItemReminder = useCallback((listId: string, itemId: string, value?: boolean) => {
    setTodoLists((lists) =>
      mapItems(lists, listId, (items) =>
        items.map((item) =>
          item.id === itemId ? { ...item, reminderEnabled: value ?? item.reminderEnabled !== true } : item,
        ),
      ),
    );
  }, []);

  const value = useMemo<TodoContextValue>(
    () => ({
      todoLists,
      addTodoList,
      updateTodoList,
      deleteTodoList,
      addTodoItem,
      updateTodoItem,
      deleteTodoItem,
      toggleItemReminder,
      saveTodoLists,
    }),
    [
      todoLists,
      addTodoList,
      updateTodoList,
      deleteTodoList,
      addTodoItem,
      updateTodoItem,
      deleteTodoItem,
      toggleItemReminder,
      saveTodoLists,
    ],
  );

  return <TodoContext.Provider value={value}>{children}</TodoContext.Provider>;
}
