import { useCallback, useMemo } from "react";
import { format } from "date-fns";
import { loadModelSettings } from "@/lib/ai";
import { useWorkspaceFocus } from "@/lib/focus";
import { useNotes, type Note } from "@/lib/storage";
import { useTodo } from "@/lib/todos";
import { buildCurrentView, type CurrentViewContext } from "./currentView";
import { buildProposal } from "./proposals/build";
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
}

/** The tools and the view block, reading the stores at the moment of use. */
export function useWorkspaceTools(): WorkspaceTools {
  const focus = useWorkspaceFocus();
  const store = useNotes();
  const todo = useTodo();
  const snapshot: WorkspaceSnapshot = {
    notes: store.notes,
    activeNote: store.activeNote,
    focus,
    todoLists: todo.todoLists,
    visionBoards: store.visionBoards,
  };
  const latest = useLatest(snapshot);

  const { notesWithBodies } = store;
  const execute = useCallback<ExecuteTool>(
    async (name, args) => {
      // Tools read and compare note texts: bodies still on their way are read first.
      const notes = await notesWithBodies();
      const data = { ...latest.current, notes };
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
    [latest, notesWithBodies],
  );

  const currentView = useMemo(
    () => buildCurrentView({ notes: store.notes, focus, todoLists: todo.todoLists, visionBoards: store.visionBoards }),
    [store.notes, focus, todo.todoLists, store.visionBoards],
  );
  return { tools: assistantTools, execute, currentView };
}
