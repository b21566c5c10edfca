import { useCallback, useMemo } from "react";
import { format } from "date-fns";
import { generateOpenAiImage, imageResultToBlob, loadModelSettings } from "@/lib/ai";
import { useWorkspaceFocus, useWorkspaceFocusActions } from "@/lib/focus";
import { useFileSystem, useNotes, type Note } from "@/lib/storage";
import { useTodo, type TodoItem, type TodoList } from "@/lib/todos";
import { buildCurrentView, type CurrentViewContext } from "./currentView";
import { buildProposal } from "./proposals/build";
import type { ApplyEnvironment } from "./proposals/apply";
import { proposalLabel, proposalTarget } from "./proposals/types";
import { executeReadTool, isReadTool } from "./readTools";
import { assistantTools, PROPOSAL_TOOL_NAMES, type ToolDefinition } from "./tools";
import type { ExecuteTool } from "./toolLoop";
import { useLatest } from "./useLatest";
import { noteFocus, type WorkspaceSnapshot } from "./workspaceData";

/** The open note as the editor holds it when the store has it; else the store's active note. */
function activeNoteFor(snapshot: WorkspaceSnapshot): Note | null {
  const open = noteFocus(snapshot.focus);
  if (open?.path) {
    const stored = snapshot.notes.find((note) => note.path === open.path);
    if (stored) return { ...stored, title: open.title, content: open.content };
  }
  return snapshot.activeNote;
}

export interface WorkspaceTools {
  tools: ToolDefinition[];
  execute: ExecuteTool;
  currentView: CurrentViewContext;
  applyEnvironment: () => ApplyEnvironment;
}

/** The tools, the view block and the apply environment, all reading the stores at the moment of use. */
export function useWorkspaceTools(): WorkspaceTools {
  const focus = useWorkspaceFocus();
  const { replaceOpenNoteContent } = useWorkspaceFocusActions();
  const store = useNotes();
  const { saveGeneratedImage } = useFileSystem();
  const todo = useTodo();
  const snapshot: WorkspaceSnapshot = {
    notes: store.notes,
    activeNote: store.activeNote,
    focus,
    todoLists: todo.todoLists,
    visionBoards: store.visionBoards,
  };
  const latest = useLatest(snapshot);
  const storeRef = useLatest(store);
  const todoRef = useLatest(todo);

  const execute = useCallback<ExecuteTool>(
    async (name, args) => {
      const data = latest.current;
      if (isReadTool(name)) return executeReadTool(name, args, data);
      if (!PROPOSAL_TOOL_NAMES.has(name))
        throw new Error(`There is no tool called ${name}.`);
      const { imageModel, imageSize } = loadModelSettings();
      const proposal = buildProposal(name, args, {
        notes: data.notes,
        activeNote: activeNoteFor(data),
        todoLists: data.todoLists ?? [],
        visionBoards: data.visionBoards,
        imageModel,
        imageSize,
        today: format(new Date(), "yyyy-MM-dd"),
      });
      const label = proposalLabel(proposal);
      const target = proposalTarget(proposal);
      return {
        output: JSON.stringify({
          status: "awaiting_approval",
          proposed: label,
          target,
          note: "The user has not approved this yet. Do not propose it again, and do not say it is done.",
        }),
        summary: `Proposed: ${label.toLowerCase()} · ${target}`,
        proposal,
      };
    },
    [latest],
  );

  const applyEnvironment = useCallback(
    (): ApplyEnvironment => ({
      notes: () => storeRef.current.notes,
      focusedNote: () => {
        const open = noteFocus(latest.current.focus);
        return open ? { path: open.path, isDirty: open.isDirty } : null;
      },
      updateNote: (id, changes) => storeRef.current.updateNote(id, changes),
      addNote: (input) => storeRef.current.addNote(input),
      deleteNote: (id) => storeRef.current.deleteNote(id),
      replaceOpenNoteContent,
      boards: () => storeRef.current.visionBoards,
      updateBoard: (id, changes) => storeRef.current.updateVisionBoard(id, changes),
      generateImage: ({ model, prompt, size }) => generateOpenAiImage({ model, prompt, size }),
      saveImage: (image) =>
        saveGeneratedImage(imageResultToBlob(image), {
          fileNamePrefix: "assistant-image",
          mimeType: image.mimeType,
        }),
      todos: {
        lists: () => todoRef.current.todoLists,
        addList: async (list) => todoRef.current.addTodoList({ ...list, items: list.items as TodoItem[] }),
        updateList: async (id, changes) =>
          todoRef.current.updateTodoList(id, changes as Partial<TodoList>),
        deleteList: async (id) => todoRef.current.deleteTodoList(id),
      },
    }),
    [latest, storeRef, todoRef, replaceOpenNoteContent, saveGeneratedImage],
  );

  const currentView = useMemo(
    () => buildCurrentView({ notes: store.notes, focus, todoLists: todo.todoLists, visionBoards: store.visionBoards }),
    [store.notes, focus, todo.todoLists, store.visionBoards],
  );
  return { tools: assistantTools, execute, currentView, applyEnvironment };
}
