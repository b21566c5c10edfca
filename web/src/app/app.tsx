import { useEffect, useState } from "react";
import { RouterProvider } from "react-router";
import { Toaster } from "@/components/ui/toaster";
import { TooltipProvider } from "@/components/ui/tooltip";
import { AssistantPanelSlot } from "@/components/layout/assistant-slot";
import type { AssistantPanelState } from "@/components/layout/use-assistant-panel";
import { AssistantPanel } from "@/features/assistant";
import { ThemeProvider } from "@/lib/appearance";
import { EditorSettingsProvider } from "@/lib/editor-settings";
import { FileSystemProvider, NotesProvider, WorkspaceProvider } from "@/lib/storage";
import { TodoProvider } from "@/lib/todos";
import { removeRetiredStorage } from "./remove-retired-storage";
import { createAppRouter } from "./routes";

const renderAssistant = (panel: AssistantPanelState) => <AssistantPanel panel={panel} />;

// The provider order is binding: the workspace, note and to-do providers read the storage root, and the layout
// and pages read all of them.
export function App() {
  const [router] = useState(createAppRouter);

  useEffect(() => {
    removeRetiredStorage();
  }, []);

  return (
    <TooltipProvider>
      <FileSystemProvider>
        <WorkspaceProvider>
          <ThemeProvider>
            <EditorSettingsProvider>
              <NotesProvider>
                <TodoProvider>
                  <AssistantPanelSlot.Provider value={renderAssistant}>
                    <RouterProvider router={router} />
                  </AssistantPanelSlot.Provider>
                </TodoProvider>
              </NotesProvider>
            </EditorSettingsProvider>
          </ThemeProvider>
        </WorkspaceProvider>
      </FileSystemProvider>
      <Toaster />
    </TooltipProvider>
  );
}
