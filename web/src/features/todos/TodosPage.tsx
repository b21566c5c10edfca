import {
  BlockedFileNotice,
  ConflictCopyNotice,
  UnreadableRecordsNotice,
} from "@/components/storage/storage-notices";
import { useMemo, useRef, useState } from "react";
import { ListTodo, Pencil, Plus, Trash2 } from "lucide-react";
import { AppLayout } from "@/components/layout/app-layout";
import { useIsMobile } from "@/components/layout/use-is-mobile";
import { useRovingList } from "@/components/roving-list";
import { ListDetailLayout, useListPaneWidth, type Pane } from "@/components/list-detail";
import { Button } from "@/components/ui/button";
import { useConfirm } from "@/components/ui/confirm-dialog";
import { Label } from "@/components/ui/label";
import { Switch } from "@/components/ui/switch";
import { isDesktopEnvironment } from "@/lib/bridge";
import { usePublishWorkspaceFocus, type FocusTarget } from "@/lib/focus";
import {
  DEFAULT_TIME,
  displayOrder,
  formatListDate,
  itemsOf,
  parseListDate,
  progressOf,
  todayLocal,
  useTodo,
  type TodoItem,
  type TodoList,
} from "@/lib/todos";
import { readTypedTime } from "@/lib/time/typedTime";
import { cn } from "@/lib/utils";
import { ItemDialog, ListDialog, type ItemFields, type ListFields } from "./TodoDialogs";
import { RowActions } from "./RowActions";
import { TodoItemRow } from "./TodoItemRow";

const emptyList = (): ListFields => ({ title: "", date: todayLocal() });
const emptyItem = (): ItemFields => ({ content: "", time: DEFAULT_TIME, reminderEnabled: false });

/** The To-Do page: the lists beside the selected list's tasks. */
export function TodosPage() {
  const { todoLists, addTodoList, updateTodoList, deleteTodoList, addTodoItem, updateTodoItem } = useTodo();
  const paneWidth = useListPaneWidth();
  const narrow = useIsMobile();
  const [isDesktop] = useState(isDesktopEnvironment);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [activePane, setActivePane] = useState<Pane>("list");
  const [twelveHour, setTwelveHour] = useState(true);
  const [newListOpen, setNewListOpen] = useState(false);
  const [newList, setNewList] = useState<ListFields>(emptyList);
  const [editListId, setEditListId] = useState<string | null>(null);
  const [editList, setEditList] = useState<ListFields>(emptyList);
  const [itemOpen, setItemOpen] = useState(false);
  const [editItemId, setEditItemId] = useState<string | null>(null);
  const [itemFields, setItemFields] = useState<ItemFields>(emptyItem);
  const [expanded, setExpanded] = useState<Record<string, boolean>>({});
  const [subTexts, setSubTexts] = useState<Record<string, string>>({});
  const confirm = useConfirm();
  // The lists and the tasks are one tab stop each; arrows move inside.
  const listsRef = useRef<HTMLUListElement>(null);
  const listsNav = useRovingList(listsRef);
  const itemsRef = useRef<HTMLUListElement>(null);
  const itemsNav = useRovingList(itemsRef);

  // With lists and nothing chosen, the first list is shown.
  if (selectedId === null && todoLists.length > 0) setSelectedId(todoLists[0].id);
  const selected = todoLists.find((list) => list.id === selectedId) ?? null;
  // With no list chosen the page still says it is the to-do page.
  const focus = useMemo<FocusTarget>(() => ({ kind: "todo-list", listId: selected?.id ?? null }), [selected]);
  usePublishWorkspaceFocus(focus);

  const selectList = (id: string) => {
    setSelectedId(id);
    setActivePane("detail");
  };

  const createList = () => {
    const list = addTodoList({ title: newList.title, date: newList.date, items: [] });
    setNewList(emptyList());
    setNewListOpen(false);
    selectList(list.id);
  };

  const openEditList = (list: TodoList) => {
    // A missing or broken stored date shows as today in the field, so that is what a save keeps.
    setEditList({ title: list.title, date: parseListDate(list.date) ? list.date : todayLocal() });
    setEditListId(list.id);
  };
  const closeEditList = () => {
    setEditListId(null);
    setEditList({ title: "", date: todayLocal() });
  };
  const saveList = () => {
    if (editListId) updateTodoList(editListId, { title: editList.title, date: editList.date });
    closeEditList();
  };

  const removeList = async (list: TodoList) => {
    if (!(await confirm.ask("Are you sure you want to delete this list?"))) return;
    deleteTodoList(list.id);
    if (list.id === selectedId) setSelectedId(todoLists.find((other) => other.id !== list.id)?.id ?? null);
  };

  const openAddItem = () => {
    setEditItemId(null);
    setItemFields(emptyItem());
    setItemOpen(true);
  };
  const openEditItem = (item: TodoItem) => {
    setEditItemId(item.id);
    setItemFields({
      content: item.content,
      time: item.time ?? "",
      reminderEnabled: item.reminderEnabled === true,
    });
    setItemOpen(true);
  };
  const closeItem = () => {
    setItemOpen(false);
    setEditItemId(null);
    setItemFields(emptyItem());
  };
  const submitItem = () => {
    const time = readTypedTime(itemFields.time);
    // The dialog's form holds an unreadable time back; this only keeps one from being stored.
    if (!time.readable) return;
    if (selected) {
      if (editItemId) {
        updateTodoItem(selected.id, editItemId, {
          content: itemFields.content,
          time: time.value,
          reminderEnabled: itemFields.reminderEnabled,
        });
      } else {
        addTodoItem(selected.id, {
          content: itemFields.content,
          time: time.value,
          checked: false,
          reminderEnabled: itemFields.reminderEnabled,
        });
      }
    }
    closeItem();
  };

  const listPane = (
    <div className="flex h-full flex-col">
      <div className="flex items-center justify-between gap-2 border-b border-border p-3">
        <h1 className="text-lg font-semibold">To-Do Lists</h1>
        <Button size="sm" onClick={() => setNewListOpen(true)}>
          <Plus aria-hidden />
          Add List
        </Button>
      </div>
      <div className="p-2 empty:hidden">
        <BlockedFileNotice group="todos" changes="to-do changes" />
        <ConflictCopyNotice group="todos" />
        <UnreadableRecordsNotice kinds={["todoList", "todoItem", "todoSubItem"]} className="px-1" />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-2">
        {todoLists.length === 0 ? (
          <p className="p-4 text-center text-sm text-muted-foreground">
            No to-do lists yet. Click the "Add List" button to create one.
          </p>
        ) : (
          <ul
            ref={listsRef}
            aria-label="To-do lists"
            className="flex flex-col gap-1"
            onKeyDown={listsNav.onKeyDown}
            onFocus={listsNav.onFocus}
          >
            {todoLists.map((list) => {
              const { done, total } = progressOf(list);
              const current = list.id === selected?.id;
              return (
                <li key={list.id} data-nav-row="" className="group flex items-center gap-1">
                  <button
                    type="button"
                    tabIndex={-1}
                    data-nav-item=""
                    aria-current={current ? "true" : undefined}
                    onClick={() => selectList(list.id)}
                    className={cn(
                      "min-w-0 flex-1 rounded-md px-3 py-2 text-left hover:bg-surface-hover",
                      current && "bg-accent text-accent-foreground",
                    )}
                  >
                    <span className="block truncate font-medium">{list.title}</span>
                    <span className="block text-xs text-muted-foreground">
                      {formatListDate(list.date, "MMM d, yyyy")} • {done}/{total}
                    </span>
                  </button>
                  <Button
                    variant="ghost"
                    size="icon"
                    className="size-8"
                    tabIndex={-1}
                    aria-label={`Edit ${list.title}`}
                    onClick={() => openEditList(list)}
                  >
                    <Pencil />
                  </Button>
                  <Button
                    variant="ghost"
                    size="icon"
                    className="size-8"
                    tabIndex={-1}
                    aria-label={`Delete ${list.title}`}
                    onClick={() => void removeList(list)}
                  >
                    <Trash2 />
                  </Button>
                  <RowActions
                    label={`Actions for ${list.title}`}
                    actions={[
                      { label: "Edit", icon: <Pencil aria-hidden />, onSelect: () => openEditList(list) },
                      {
                        label: "Delete",
                        icon: <Trash2 aria-hidden />,
                        destructive: true,
                        onSelect: () => void removeList(list),
                      },
                    ]}
                  />
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </div>
  );

  // A narrow window shows one pane at a time: the tasks alone still carry the page's title.
  const pageTitle = narrow && activePane === "detail" ? <h1 className="sr-only">To-Do Lists</h1> : null;

  const detailPane = selected ? (
    <div className="flex h-full flex-col">
      {pageTitle}
      <div className="flex flex-wrap items-center justify-between gap-3 border-b border-border p-3">
        <div className="min-w-0">
          <h2 className="truncate text-lg font-semibold">{selected.title}</h2>
          <p className="text-sm text-muted-foreground">{formatListDate(selected.date, "MMMM d, yyyy")}</p>
        </div>
        <div className="flex items-center gap-3">
          <div className="flex items-center gap-2">
            <Switch id="time-format" checked={twelveHour} onCheckedChange={setTwelveHour} />
            <Label htmlFor="time-format">{twelveHour ? "12h" : "24h"}</Label>
          </div>
          <Button size="sm" onClick={openAddItem}>
            <Plus aria-hidden />
            Add Item
          </Button>
        </div>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-3">
        {itemsOf(selected).length === 0 ? (
          <div className="flex flex-col items-center gap-2 p-8 text-center">
            <p className="font-medium">No items in this list</p>
            <p className="text-sm text-muted-foreground">
              Start adding tasks to this list by clicking the "Add Item" button.
            </p>
            <Button variant="outline" onClick={openAddItem}>
              Add First Item
            </Button>
          </div>
        ) : (
          <ul
            ref={itemsRef}
            aria-label={`Tasks in ${selected.title}`}
            className="flex flex-col gap-2"
            onKeyDown={itemsNav.onKeyDown}
            onFocus={itemsNav.onFocus}
          >
            {displayOrder(itemsOf(selected)).map((item) => (
              <TodoItemRow
                key={item.id}
                listId={selected.id}
                item={item}
                twelveHour={twelveHour}
                isDesktop={isDesktop}
                expanded={expanded[item.id] === true}
                onExpandedChange={(open) => setExpanded((state) => ({ ...state, [item.id]: open }))}
                subText={subTexts[item.id] ?? ""}
                onSubTextChange={(text) => setSubTexts((state) => ({ ...state, [item.id]: text }))}
                onEdit={() => openEditItem(item)}
                confirmDelete={confirm.ask}
              />
            ))}
          </ul>
        )}
      </div>
    </div>
  ) : (
    <div className="flex h-full flex-col items-center justify-center gap-3 p-6 text-center">
      {pageTitle}
      <ListTodo className="size-10 text-muted-foreground" aria-hidden />
      <p className="text-sm text-muted-foreground">
        Get started by creating a to-do list or selecting an existing one from the sidebar.
      </p>
      <Button onClick={() => setNewListOpen(true)}>Create To-Do List</Button>
    </div>
  );

  return (
    <AppLayout>
      {paneWidth.ready ? (
        <ListDetailLayout
          listLabel="Lists"
          detailLabel="Tasks"
          list={listPane}
          detail={detailPane}
          activePane={activePane}
          onPaneChange={setActivePane}
          listDefaultSize={30}
          listMaxSize={40}
          listDefaultPx={paneWidth.listDefaultPx}
          listMinPx={paneWidth.listMinPx}
          storageKey="todo"
        />
      ) : null}
      <ListDialog
        mode="new"
        open={newListOpen}
        fields={newList}
        onFieldsChange={setNewList}
        onCancel={() => {
          setNewListOpen(false);
          setNewList(emptyList());
        }}
        onSubmit={createList}
      />
      <ListDialog
        mode="edit"
        open={editListId !== null}
        fields={editList}
        onFieldsChange={setEditList}
        onCancel={closeEditList}
        onSubmit={saveList}
      />
      <ItemDialog
        editing={editItemId !== null}
        open={itemOpen}
        isDesktop={isDesktop}
        fields={itemFields}
        onFieldsChange={setItemFields}
        onCancel={closeItem}
        onSubmit={submitItem}
      />
      {confirm.element}
    </AppLayout>
  );
}
