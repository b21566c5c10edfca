import { lazy, Suspense, useState } from "react";
import type { AssistantPanelState } from "@/components/layout/use-assistant-panel";

// The assistant (its chat, replies and the review's diff) is not part of the first screen: its
// code comes from the program's own page files when the panel first opens, in a few milliseconds.
const AssistantPanel = lazy(() =>
  import("@/features/assistant/AssistantPanel").then((module) => ({ default: module.AssistantPanel })),
);

// Until its code has arrived an open panel keeps its place, so the page does not shift when it does.
// It is the panel's slot already: an open panel is found there, and Ctrl+J closes it, as it will the
// panel itself.
function AssistantPlaceholder({ panel }: { panel: AssistantPanelState }) {
  return panel.isOpen ? (
    <aside
      aria-label="Assistant"
      aria-busy="true"
      data-slot="assistant-panel"
      style={{ width: panel.width }}
      className="surface-sidebar hidden shrink-0 md:flex"
    />
  ) : null;
}

/**
 * The assistant in the frame. A panel that stays closed loads no code and asks the program nothing
 * (no key check); once opened it stays mounted while the frame does, so a reply still arriving
 * goes on when the panel is closed again, as before.
 */
export function AssistantOnDemand({ panel }: { panel: AssistantPanelState }) {
  const [wanted, setWanted] = useState(panel.isOpen);
  if (panel.isOpen && !wanted) setWanted(true);
  if (!wanted) return null;
  return (
    <Suspense fallback={<AssistantPlaceholder panel={panel} />}>
      <AssistantPanel panel={panel} />
    </Suspense>
  );
}
