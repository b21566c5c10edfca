/**
 * Runs `work` in a task of its own once the next frame has been drawn, so the frame's style and
 * layout are neither forced nor held up by it; returns what cancels it. Where there are no frames
 * (a document that is not drawn) it runs in the next task.
 */
export function afterNextFrame(work: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  if (typeof requestAnimationFrame !== "function") {
    timer = setTimeout(work, 0);
    return () => clearTimeout(timer);
  }
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(work, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
