import { useCallback } from "react";
import { generateOpenAiImage, imageResultToBlob } from "@/lib/ai";
import { useWorkspaceFocusActions, useWorkspaceFocusReader } from "@/lib/focus";
import { useFileSystem, useNotes } from "@/lib/storage";
import { useTodo, type TodoItem, type TodoList } from "@/lib/todos";
import type { ApplyEnvironment } from "./proposals/apply";
import { useLatest } from "./useLatest";
import { noteFocus } from "./workspaceData";

/**
 * What an apply reads and writes. Every read goes to the stores as they are at that moment, so an apply
 * that takes seconds (an image) sees what the user changed meanwhile, on whatever page.
 */
export function useApplyEnvironment(): () => ApplyEnvironment {
  // Read when an apply asks, so the open note's text typed meanwhile does not draw this again.
  const readFocus = useWorkspaceFocusReader();
  const { replaceOpenNoteContent } = useWorkspaceFocusActions();
  const store = useLatest(useNotes());
  const todo = useLatest(useTodo());
  const fs = useLatest(useFileSystem());

  return useCallback(
    (): ApplyEnvironment => ({
      notes: () => store.current.notes,
      focusedNote: () => {
        const open = noteFocus(readFocus());
        return open ? { path: open.path, isDirty: open.isDirty } : null;
      },
      updateNote: (id, changes) => store.current.updateNote(id, changes),
      addNote: (input) => store.current.addNote(input),
      deleteNote: (id) => store.current.deleteNote(id),
      replaceOpenNoteContent,
      boards: () => store.current.visionBoards,
      updateBoard: (id, changes) => store.current.updateVisionBoard(id, changes),
      generateImage: ({ model, prompt, size }) => generateOpenAiImage({ model, prompt, size }),
      saveImage: (image) =>
        fs.current.saveGeneratedImage(imageResultToBlob(image), {
          fileNamePrefix: "assistant-image",
          mimeType: image.mimeType,
        }),
      todos: {
        lists: () => todo.current.todoLists,
        addList: async (list) => todo.current.addTodoList({ ...list, items: list.items as TodoItem[] }),
        updateList: async (id, changes) => todo.current.updateTodoList(id, changes as Partial<TodoList>),
        deleteList: async (id) => todo.current.deleteTodoList(id),
      },
    }),
    [readFocus, store, todo, fs, replaceOpenNoteContent],
  );
}
