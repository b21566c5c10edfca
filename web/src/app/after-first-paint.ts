const isFirstContentfulPaint = (entry: PerformanceEntry) => entry.name === "first-contentful-paint";

function paintedAlready(): boolean {
  return performance.getEntriesByType?.("paint").some(isFirstContentfulPaint) ?? false;
}

// Tells of the first contentful paint; none where the engine reports no paints.
function watchFirstPaint(onPaint: () => void): PerformanceObserver | undefined {
  if (typeof PerformanceObserver === "undefined" || !PerformanceObserver.supportedEntryTypes?.includes("paint")) {
    return undefined;
  }
  const observer = new PerformanceObserver((list) => {
    if (list.getEntries().some(isFirstContentfulPaint)) onPaint();
  });
  observer.observe({ type: "paint", buffered: true });
  return observer;
}

/**
 * Runs `task` once the page has painted its first content, or once `limitMs` have passed where the
 * engine reports no paint. For work that would otherwise hold up that paint: WebKit does not paint
 * while a stylesheet added to the head is still loading, even one added from script.
 */
export function afterFirstPaint(task: () => void, limitMs = 3000): void {
  let done = false;
  const limit = window.setTimeout(run, limitMs);
  const painted = paintedAlready();
  const observer = painted ? undefined : watchFirstPaint(run);
  if (painted) window.setTimeout(run, 0);

  function run() {
    if (done) return;
    done = true;
    observer?.disconnect();
    window.clearTimeout(limit);
    task();
  }
}
