/**
 * The page's to-do lists.
 *
 * <TodoProvider> sits inside the storage providers; useTodo() gives `todoLists` and the operations
 * (`addTodoList`, `updateTodoList`, `deleteTodoList`, `addTodoItem`, `updateTodoItem`,
 * `deleteTodoItem`, `toggleItemReminder`). Every change is saved to `.plumea/todos.json` of the
 * storage root (when ready), mirrored in local storage and sent to the desktop's reminder engine.
 */
export * from "./model";
export { readMirror, writeMirror } from "./mirror";
export { syncTodoReminders } from "./sync";
export {
  TodoProvider,
  useTodo,
  type TodoContextValue,
  type NewTodoList,
  type NewTodoItem,
} from "./TodoProvider";
