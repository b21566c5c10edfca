import { useRef, type KeyboardEvent, type PointerEvent } from "react";
import {
  ASSISTANT_MAX_WIDTH,
  ASSISTANT_MIN_WIDTH,
  type AssistantPanelState,
} from "@/components/layout/use-assistant-panel";

const STEP = 16;

/** Dragging left widens the panel: it stands at the right edge. */
export function ResizeHandle({ panel }: { panel: AssistantPanelState }) {
  const drag = useRef<{ x: number; width: number } | null>(null);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { x: event.clientX, width: panel.width };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    panel.setWidth(drag.current.width + (drag.current.x - event.clientX));
  };
  const onPointerUp = () => {
    drag.current = null;
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const next: Record<string, number> = {
      ArrowLeft: panel.width + STEP,
      ArrowRight: panel.width - STEP,
      Home: ASSISTANT_MAX_WIDTH,
      End: ASSISTANT_MIN_WIDTH,
    };
    if (!(event.key in next)) return;
    event.preventDefault();
    panel.setWidth(next[event.key]);
  };

  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label="Resize the assistant panel"
      aria-valuenow={panel.width}
      aria-valuemin={ASSISTANT_MIN_WIDTH}
      aria-valuemax={ASSISTANT_MAX_WIDTH}
      tabIndex={0}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerUp}
      onKeyDown={onKeyDown}
      className="w-1 shrink-0 cursor-col-resize bg-border outline-none hover:bg-primary/40 focus-visible:bg-primary focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-1 focus-visible:ring-offset-background"
    />
  );
}
