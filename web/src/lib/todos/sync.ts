import { invoke, isDesktopEnvironment, type TaskReminderRecord } from "@/lib/bridge";
import { toSyncReminderItems, type TodoList } from "./model";

/**
 * Hands the whole flattened set of tasks to the desktop's reminder engine. Never rejects: a failed
 * sync is logged, and the next change sends everything again, so the engine catches up.
 */
export async function syncTodoReminders(lists: readonly TodoList[]): Promise<TaskReminderRecord[]> {
  if (!isDesktopEnvironment()) return [];
  try {
    return await invoke("sync_todo_reminders", { items: toSyncReminderItems(lists) });
  } catch (error) {
    console.error("Failed to sync todo reminders with desktop runtime", error);
    return [];
  }
}
