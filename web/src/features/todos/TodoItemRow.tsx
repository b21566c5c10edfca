import { useEffect, useRef } from "react";
import { Bell, BellOff, ChevronDown, ChevronRight, Clock, Pencil, Plus, Trash2, X } from "lucide-react";
import { v4 as uuidv4 } from "uuid";
import { Button } from "@/components/ui/button";
import { Checkbox } from "@/components/ui/checkbox";
import { Input } from "@/components/ui/input";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { formatItemTime, subItemsOf, useTodo, type TodoItem } from "@/lib/todos";
import { cn } from "@/lib/utils";
import { RowActions } from "./RowActions";

interface TodoItemRowProps {
  listId: string;
  item: TodoItem;
  twelveHour: boolean;
  isDesktop: boolean;
  expanded: boolean;
  onExpandedChange: (expanded: boolean) => void;
  subText: string;
  onSubTextChange: (text: string) => void;
  onEdit: () => void;
  /** Asks the page's confirmation; resolves true on yes. */
  confirmDelete: (question: string) => Promise<boolean>;
}

function reminderTooltip(isDesktop: boolean, enabled: boolean): string {
  if (!isDesktop) return "Desktop only: reminders require the Plumea desktop app";
  return enabled ? "Reminder enabled (click to disable)" : "Enable reminder for this task";
}

/** One task with its time, reminder bell, actions and (when expanded) its sub-tasks. */
export function TodoItemRow({
  listId,
  item,
  twelveHour,
  isDesktop,
  expanded,
  onExpandedChange,
  subText,
  onSubTextChange,
  onEdit,
  confirmDelete,
}: TodoItemRowProps) {
  const { updateTodoItem, deleteTodoItem, toggleItemReminder } = useTodo();
  const subItems = subItemsOf(item);
  const time = formatItemTime(item.time, twelveHour);
  const reminderOn = item.reminderEnabled === true;
  // "Add sub-item" on a closed row opens it with the cursor in the new sub-item's field.
  const subInputRef = useRef<HTMLInputElement>(null);
  const focusSubInput = useRef(false);
  useEffect(() => {
    if (!expanded || !focusSubInput.current) return;
    focusSubInput.current = false;
    subInputRef.current?.focus();
  }, [expanded]);

  const addSubItem = () => {
    const content = subText.trim();
    if (!content) return;
    const subItem: TodoItem = { id: uuidv4(), content, checked: false, time: "", subItems: [] };
    updateTodoItem(listId, item.id, { subItems: [...subItems, subItem] });
    onSubTextChange("");
  };

  const setSubChecked = (subId: string, checked: boolean) =>
    updateTodoItem(listId, item.id, {
      subItems: subItems.map((sub) => (sub.id === subId ? { ...sub, checked } : sub)),
    });

  // A removed sub-task hands the focus to the one after it, else the one before, else its task.
  const rowRef = useRef<HTMLLIElement>(null);
  const focusAfterRemoval = useRef<string | null>(null);
  useEffect(() => {
    const target = focusAfterRemoval.current;
    if (target === null) return;
    focusAfterRemoval.current = null;
    const row = rowRef.current;
    const survivor =
      row?.querySelector<HTMLElement>(`[data-sub-id="${CSS.escape(target)}"]`) ??
      row?.querySelector<HTMLElement>("[data-nav-item]");
    survivor?.focus();
  }, [subItems]);

  const removeSubItem = (subId: string) => {
    const index = subItems.findIndex((sub) => sub.id === subId);
    focusAfterRemoval.current = (subItems[index + 1] ?? subItems[index - 1])?.id ?? "";
    updateTodoItem(listId, item.id, { subItems: subItems.filter((sub) => sub.id !== subId) });
  };

  const removeItem = () => {
    void confirmDelete("Delete this item?").then((yes) => {
      if (yes) deleteTodoItem(listId, item.id);
    });
  };
  const openSubInput = () => {
    focusSubInput.current = true;
    onExpandedChange(true);
  };

  return (
    <li
      className="rounded-lg border border-border bg-card p-3"
      data-testid="todo-item"
      data-nav-group=""
      ref={rowRef}
    >
      <div className="flex items-center gap-2" data-nav-row="">
        <Button
          variant="ghost"
          size="icon"
          className="size-7"
          tabIndex={-1}
          data-nav-expander=""
          disabled={subItems.length === 0}
          aria-expanded={subItems.length > 0 ? expanded : undefined}
          aria-label={expanded ? "Collapse subtasks" : "Expand subtasks"}
          onClick={() => onExpandedChange(!expanded)}
        >
          {expanded ? <ChevronDown /> : <ChevronRight />}
        </Button>
        <Checkbox
          tabIndex={-1}
          data-nav-item=""
          checked={item.checked === true}
          onCheckedChange={(checked) => updateTodoItem(listId, item.id, { checked: checked === true })}
          aria-label={item.content}
        />
        <span
          className={cn(
            "min-w-0 flex-1 break-words",
            item.checked === true && "text-muted-foreground line-through",
          )}
        >
          {item.content}
        </span>
        {time ? (
          <span className="flex items-center gap-1 text-xs text-muted-foreground">
            <Clock className="size-3" aria-hidden />
            {time}
          </span>
        ) : null}
        <Tooltip>
          <TooltipTrigger asChild>
            <Button
              variant="ghost"
              size="icon"
              className={cn("size-7", reminderOn && "text-primary")}
              tabIndex={-1}
              aria-label={reminderOn ? "Disable reminder" : "Enable reminder"}
              aria-pressed={reminderOn}
              onClick={() => toggleItemReminder(listId, item.id)}
            >
              {reminderOn ? <Bell /> : <BellOff />}
            </Button>
          </TooltipTrigger>
          <TooltipContent>{reminderTooltip(isDesktop, reminderOn)}</TooltipContent>
        </Tooltip>
        <Button
          variant="ghost"
          size="icon"
          className="size-7"
          tabIndex={-1}
          aria-label={`Edit ${item.content}`}
          onClick={onEdit}
        >
          <Pencil />
        </Button>
        <Button
          variant="ghost"
          size="icon"
          className="size-7"
          tabIndex={-1}
          aria-label={`Delete ${item.content}`}
          onClick={removeItem}
        >
          <Trash2 />
        </Button>
        <RowActions
          label={`Actions for ${item.content}`}
          actions={[
            { label: "Edit", icon: <Pencil aria-hidden />, onSelect: onEdit },
            {
              label: reminderOn ? "Disable reminder" : "Enable reminder",
              icon: reminderOn ? <BellOff aria-hidden /> : <Bell aria-hidden />,
              onSelect: () => toggleItemReminder(listId, item.id),
            },
            ...(subItems.length > 0
              ? [
                  {
                    label: expanded ? "Collapse subtasks" : "Expand subtasks",
                    icon: expanded ? <ChevronDown aria-hidden /> : <ChevronRight aria-hidden />,
                    onSelect: () => onExpandedChange(!expanded),
                  },
                ]
              : []),
            { label: "Add sub-item", icon: <Plus aria-hidden />, onSelect: openSubInput },
            { label: "Delete", icon: <Trash2 aria-hidden />, destructive: true, onSelect: removeItem },
          ]}
        />
      </div>
      {expanded ? (
        <div className="mt-2 ml-9 flex flex-col gap-1">
          <ul className="flex flex-col gap-1">
            {subItems.map((sub) => (
              <li key={sub.id} className="flex items-center gap-2" data-nav-row="">
                <Checkbox
                  tabIndex={-1}
                  data-nav-item=""
                  data-sub-id={sub.id}
                  checked={sub.checked === true}
                  onCheckedChange={(checked) => setSubChecked(sub.id, checked === true)}
                  aria-label={sub.content}
                />
                <span
                  className={cn(
                    "flex-1 text-sm",
                    sub.checked === true && "text-muted-foreground line-through",
                  )}
                >
                  {sub.content}
                </span>
                <Button
                  variant="ghost"
                  size="icon"
                  className="size-6"
                  tabIndex={-1}
                  aria-label={`Delete subtask ${sub.content}`}
                  onClick={() => removeSubItem(sub.id)}
                >
                  <X />
                </Button>
                <RowActions
                  label={`Actions for subtask ${sub.content}`}
                  actions={[
                    {
                      label: "Delete subtask",
                      icon: <X aria-hidden />,
                      destructive: true,
                      onSelect: () => removeSubItem(sub.id),
                    },
                  ]}
                />
              </li>
            ))}
          </ul>
          <div className="flex items-center gap-2">
            <Input
              ref={subInputRef}
              id={`sub-input-${item.id}`}
              placeholder="Add a sub-item..."
              className="h-8"
              value={subText}
              onChange={(event) => onSubTextChange(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter") {
                  event.preventDefault();
                  addSubItem();
                }
              }}
            />
            <Button
              variant="outline"
              size="icon"
              className="size-8"
              aria-label="Add sub-item"
              onClick={addSubItem}
            >
              <Plus />
            </Button>
          </div>
        </div>
      ) : (
        <Button
          variant="ghost"
          size="sm"
          className="mt-1 ml-9 h-6 px-2 text-xs"
          tabIndex={-1}
          onClick={openSubInput}
        >
          <Plus className="size-3" aria-hidden />
          Add sub-item
        </Button>
      )}
    </li>
  );
}
