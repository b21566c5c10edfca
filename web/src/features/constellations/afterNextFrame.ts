interface Step {
  work: () => void;
  cancelled: boolean;
}

const waiting: Step[] = [];
let scheduled = false;

// One step per frame: timers that fall due together are run back to back as one long task, so
// two steps asked for in the same frame would hold the page as long as both.
function scheduleNext() {
  if (scheduled) return;
  while (waiting.length > 0 && waiting[0].cancelled) waiting.shift();
  if (waiting.length === 0) return;
  scheduled = true;
  const runFirst = () => {
    scheduled = false;
    while (waiting.length > 0 && waiting[0].cancelled) waiting.shift();
    const step = waiting.shift();
    try {
      step?.work();
    } finally {
      scheduleNext();
    }
  };
  if (typeof requestAnimationFrame !== "function") setTimeout(runFirst, 0);
  else requestAnimationFrame(() => setTimeout(runFirst, 0));
}

/**
 * Runs `work` in a task of its own once a frame has been drawn, so the frame's style and layout
 * are neither forced nor held up by it; returns what cancels it. Steps asked for together run
 * one per frame, in the order they were asked for. Where there are no frames (a document that is
 * not drawn) they run in later tasks.
 */
export function afterNextFrame(work: () => void): () => void {
  const step: Step = { work, cancelled: false };
  waiting.push(step);
  scheduleNext();
  return () => {
    step.cancelled = true;
  };
}
