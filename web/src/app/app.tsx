import { useEffect, useState } from "react";
import { RouterProvider } from "react-router";
import { Toaster } from "@/components/ui/toaster";
import { installFocusMemory } from "@/components/ui/focus-memory";
import { TooltipProvider } from "@/components/ui/tooltip";
import { toast } from "@/components/ui/use-toast";
import { AssistantPanelSlot } from "@/components/layout/assistant-slot";
import { QuitHeldDialog } from "@/features/editor";
import { installTextUndoKeys } from "@/components/layout/text-undo-keys";
import type { AssistantPanelState } from "@/components/layout/use-assistant-panel";
import { ThemeProvider } from "@/lib/appearance";
import { EditorSettingsProvider } from "@/lib/editor-settings";
import { FileSystemProvider, keptAtQuitNotice, NotesProvider, WorkspaceProvider } from "@/lib/storage";
import { TodoProvider } from "@/lib/todos";
import { AssistantOnDemand } from "./assistant-on-demand";
import { removeRetiredStorage } from "./remove-retired-storage";
import { createAppRouter } from "./routes";

const renderAssistant = (panel: AssistantPanelState) => <AssistantOnDemand panel={panel} />;

// The provider order is binding: the workspace, note and to-do providers read the storage root, and the layout
// and pages read all of them.
export function App() {
  const [router] = useState(createAppRouter);

  useEffect(() => {
    removeRetiredStorage();
  }, []);
  // Edits the last quit could not write to their note: say where they went.
  useEffect(() => {
    void keptAtQuitNotice().then((notice) => {
      if (notice) toast(notice);
    });
  }, []);
  useEffect(installFocusMemory, []);
  // Here rather than in the frame: Settings and the "not found" page draw no frame.
  useEffect(() => installTextUndoKeys(), []);

  return (
    <TooltipProvider>
      <FileSystemProvider>
        <WorkspaceProvider>
          <ThemeProvider onNotice={toast}>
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
      <QuitHeldDialog />
    </TooltipProvider>
  );
}
