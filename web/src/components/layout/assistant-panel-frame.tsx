import { X } from "lucide-react";
import { Button } from "@/components/ui/button";
import { useContext } from "react";
import { AssistantPanelSlot } from "./assistant-slot";
import type { AssistantPanelState } from "./use-assistant-panel";

/** The panel's place at the right of the page; the assistant's conversation fills it. */
export function AssistantPanelFrame({ panel }: { panel: AssistantPanelState }) {
  const renderAssistant = useContext(AssistantPanelSlot);
  if (renderAssistant) return renderAssistant(panel);
  if (!panel.isOpen) return null;
  return (
    <aside
      aria-label="Assistant"
      data-slot="assistant-panel"
      style={{ width: panel.width }}
      className="surface-sidebar hidden shrink-0 flex-col border-l border-border md:flex"
    >
      <div className="flex h-12 items-center justify-between border-b border-border px-3">
        <h2 className="text-sm font-semibold">Assistant</h2>
        <Button variant="ghost" size="icon" aria-label="Close the assistant panel" onClick={panel.close}>
          <X aria-hidden="true" />
        </Button>
      </div>
      <p className="p-4 text-sm text-muted-foreground">
        The assistant is not available in this version of Plumea yet.
      </p>
    </aside>
  );
}
